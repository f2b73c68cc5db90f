#pragma once
// Decodes a PNG or JPEG response into a DecodedImage (on a worker thread).
#include "engine/net/DecodeDownloadHandler.h"
#include "engine/net/ImageDecoder.h"

namespace engine {

class TextureDownloadHandler : public DecodeDownloadHandler<DecodedImage> {
public:
    TextureDownloadHandler();
    // The picture; null on any failure (connection, error status, undecodable body).
    std::shared_ptr<DecodedImage> texture() const { return result(); }
};

} // namespace engine
