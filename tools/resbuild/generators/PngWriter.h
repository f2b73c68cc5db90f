#pragma once
// PNG bytes of an 8-bit RGBA picture, for generators that draw pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace resbuild {

// RGBA holds WIDTH * HEIGHT * 4 bytes, top row first. False with ERROR set when the encoder
// refuses.
bool EncodePng(int width, int height, const std::vector<uint8_t>& rgba, std::string* png,
               std::string* error);

} // namespace resbuild
