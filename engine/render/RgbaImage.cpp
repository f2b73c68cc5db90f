// PNG files through stb: screenshots and tools write them, tests and tools read them, and
// neither needs the window library for it.
#include "engine/render/RgbaImage.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// Callback for the stb writer, with the output vector passed as context. It appends, so the data
// may arrive in several pieces.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

bool SavePng(const RgbaImage& image, const std::string& path, std::string* error) {
    if (image.empty()) {
        if (error) *error = path + ": empty image";
        return false;
    }
    std::vector<uint8_t> png;
    // Encodes to memory first, so a failed encoding never truncates an existing file. The stride
    // of width * 4 means rows of four-byte pixels without padding.
    if (!stbi_write_png_to_func(Append, &png, image.width, image.height, 4, image.pixels.data(),
                                image.width * 4)) {
        if (error) *error = path + ": cannot encode the image";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Closing flushes buffered data, so a late write error, such as a full disk, shows in the
    // stream state checked next.
    if (out) out.close();
    if (!out) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool LoadImageFile(const std::string& path, RgbaImage* image, std::string* error) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 makes stb convert to RGBA whatever the file holds; channels receives the file's
    // own count and is not used.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        if (error) *error = path + ": " + (why ? why : "cannot read the image");
        return false;
    }
    *image = RgbaImage(width, height);
    // The length comes from the destination, so RgbaImage(width, height) must size pixels to width
    // * height * 4 bytes, which is what stb returned.
    std::memcpy(image->pixels.data(), pixels, image->pixels.size());
    stbi_image_free(pixels);
    return true;
}

} // namespace engine
