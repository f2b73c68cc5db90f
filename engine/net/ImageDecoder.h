#pragma once
// Pictures decoded from PNG or JPEG bytes, ready for the renderer to upload.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct DecodedImage {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes, R G B A each, rows from the top of the picture down.
    std::vector<uint8_t> rgba;
};

// Decodes a PNG or JPEG file held in memory; null with `error` set when it is neither or is
// damaged. Safe to call from any thread.
std::shared_ptr<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, std::string& error);

} // namespace engine
