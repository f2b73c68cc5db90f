/*
 * Hands the body to DecodeImage, on a worker thread by the base's default.
 */
#include "engine/net/TextureDownloadHandler.h"

namespace engine {

TextureDownloadHandler::TextureDownloadHandler()
    : DecodeDownloadHandler<DecodedImage>([](std::vector<uint8_t> bytes, std::string& error) {
          return DecodeImage(bytes, error);
      }) {}

} // namespace engine
