#pragma once
// Decodes a WAV, Ogg Vorbis or MPEG response into a DecodedAudio (on a worker thread).
#include "engine/net/AudioDecoder.h"
#include "engine/net/DecodeDownloadHandler.h"

namespace engine {

class AudioClipDownloadHandler : public DecodeDownloadHandler<DecodedAudio> {
public:
    explicit AudioClipDownloadHandler(AudioEncoding expected = AudioEncoding::Unknown);
    // The clip; null on any failure (connection, error status, undecodable body).
    std::shared_ptr<DecodedAudio> audioClip() const { return result(); }
};

} // namespace engine
