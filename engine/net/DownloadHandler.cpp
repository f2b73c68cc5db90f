/*
 * Keeps a body in memory and offers it as text. OnBegin starts afresh for each response and
 * refuses one announced above the limit; OnData checks the limit again, since the announced length
 * may be missing or wrong.
 */
#include "engine/net/DownloadHandler.h"

#include <algorithm>

namespace engine {

std::string DownloadHandler::text() const {
    auto bytes = data();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

namespace {
std::string TooLarge(uint64_t limit) {
    return "the body is larger than the limit of " + std::to_string(limit) +
           " bytes kept in memory";
}
} // namespace

bool BufferDownloadHandler::OnBegin(long, int64_t contentLength) {
    bytes_.clear();
    error_.clear();
    if (contentLength > 0 && uint64_t(contentLength) > maxBytes_) {
        error_ = TooLarge(maxBytes_);
        return false;
    }
    // Reserve what the server announced, within reason: the header is outside input.
    constexpr int64_t kMaxReserve = 64 << 20;
    if (contentLength > 0) bytes_.reserve(size_t(std::min(contentLength, kMaxReserve)));
    return true;
}

bool BufferDownloadHandler::OnData(std::span<const uint8_t> bytes) {
    if (bytes_.size() + bytes.size() > maxBytes_) {
        error_ = TooLarge(maxBytes_);
        // clear() alone would keep the capacity, so shrink_to_fit asks for the memory back at
        // once.
        bytes_.clear();
        bytes_.shrink_to_fit();
        return false;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
}

} // namespace engine
