// DecodeImage through SDL2_image (libpng and libjpeg underneath).
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

#include "engine/net/ImageDecoder.h"

namespace engine {
namespace {
// IMG_Init loads the codecs on first use and is not safe to race, so do it once up front.
void InitCodecs() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
} // namespace

std::shared_ptr<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, std::string& error) {
    InitCodecs();
    if (bytes.empty()) {
        error = "cannot decode image: no data";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        error = std::string("cannot decode image: ") + SDL_GetError();
        return nullptr;
    }
    // Only the two formats the engine ships; SDL_image would also try TGA and friends, which
    // have no signature and so "decode" arbitrary bytes.
    SurfacePtr decoded;
    if (IMG_isPNG(rw))
        decoded.reset(IMG_LoadTyped_RW(rw, 0, "PNG"));
    else if (IMG_isJPG(rw))
        decoded.reset(IMG_LoadTyped_RW(rw, 0, "JPG"));
    else {
        SDL_RWclose(rw);
        error = "cannot decode image: not a PNG or JPEG file";
        return nullptr;
    }
    SDL_RWclose(rw);
    if (!decoded) {
        error = std::string("cannot decode image: ") + IMG_GetError();
        return nullptr;
    }
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = std::string("cannot convert image: ") + SDL_GetError();
        return nullptr;
    }
    auto image = std::make_shared<DecodedImage>();
    image->width = rgba->w;
    image->height = rgba->h;
    const size_t row = size_t(rgba->w) * 4;
    image->rgba.resize(row * size_t(rgba->h));
    SDL_LockSurface(rgba.get());
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(image->rgba.data() + row * size_t(y),
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(rgba->pitch) * size_t(y),
                    row);
    }
    SDL_UnlockSurface(rgba.get());
    return image;
}

} // namespace engine
