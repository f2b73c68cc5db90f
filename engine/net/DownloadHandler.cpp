#include "engine/net/DownloadHandler.h"

#include <algorithm>

namespace engine {

std::string DownloadHandler::text() const {
    auto bytes = data();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool BufferDownloadHandler::OnBegin(long, int64_t contentLength) {
    bytes_.clear();
    // Reserve what the server announced, within reason: the header is outside input.
    constexpr int64_t kMaxReserve = 64 << 20;
    if (contentLength > 0) bytes_.reserve(size_t(std::min(contentLength, kMaxReserve)));
    return true;
}

bool BufferDownloadHandler::OnData(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
}

} // namespace engine
