// DecodeImage through stb_image: it needs no window library, so a headless run that loads
// textures maps neither SDL nor libpng/libjpeg.
#include <stb_image.h>

#include <array>
#include <cstring>
#include <limits>

#include "engine/net/ImageDecoder.h"

namespace engine {

namespace {

bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> magic) {
    return bytes.size() >= magic.size() &&
           std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// Only the two formats the engine ships: stb would also take TGA, which has no signature and
// so "decodes" arbitrary bytes.
bool IsPng(std::span<const uint8_t> bytes) {
    static constexpr std::array<uint8_t, 8> kMagic{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return StartsWith(bytes, kMagic);
}

bool IsJpeg(std::span<const uint8_t> bytes) {
    static constexpr std::array<uint8_t, 3> kMagic{0xFF, 0xD8, 0xFF};
    return StartsWith(bytes, kMagic);
}

} // namespace

std::shared_ptr<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "cannot decode image: no data";
        return nullptr;
    }
    if (!IsPng(bytes) && !IsJpeg(bytes)) {
        error = "cannot decode image: not a PNG or JPEG file";
        return nullptr;
    }
    if (bytes.size() > size_t(std::numeric_limits<int>::max())) {
        error = "cannot decode image: too large";
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = std::string("cannot decode image: ") + (why ? why : "damaged data");
        return nullptr;
    }
    auto image = std::make_shared<DecodedImage>();
    image->width = width;
    image->height = height;
    image->rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return image;
}

} // namespace engine
