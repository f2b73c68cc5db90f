/*
 * Hands the base class a lambda around DecodeAudio, with the expected encoding captured by value
 * for later use.
 */
#include "engine/net/AudioClipDownloadHandler.h"

namespace engine {

AudioClipDownloadHandler::AudioClipDownloadHandler(AudioEncoding expected)
    : DecodeDownloadHandler<DecodedAudio>(
          [expected](std::vector<uint8_t> bytes, std::string& error) {
              return DecodeAudio(bytes, expected, error);
          }) {}

} // namespace engine
