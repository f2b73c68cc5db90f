#pragma once
// What a web request does with the response body. The request feeds the body to its handler
// as it arrives; a handler keeps it in memory, streams it to disk or decodes it. Other engine
// parts add handlers for their own types (textures, clips, bundles) by deriving from this.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;

    // The response has started (headers are in). responseCode is 0 for file:// addresses;
    // contentLength is -1 when unknown. Called once, before any OnData, also for empty bodies.
    // Returning false stops the transfer; error() then says why.
    virtual bool OnBegin(long responseCode, int64_t contentLength) { return true; }
    // A piece of the body. Returning false stops the transfer; error() then says why.
    virtual bool OnData(std::span<const uint8_t> bytes) = 0;
    // The transfer has ended. succeeded: every byte arrived and the status is not an error.
    // A handler that finishes its work later (a decode on a worker) reports it in IsReady().
    virtual void OnComplete(bool succeeded) {}
    // False while work started in OnComplete is still running. Polled once per frame.
    virtual bool IsReady() { return true; }
    // Why the handler failed (a write or decode error); empty when it did not.
    virtual std::string error() const { return {}; }

    // The body kept in memory, if this handler keeps it.
    virtual std::span<const uint8_t> data() const { return {}; }
    std::string text() const;
};

// Keeps the whole body in memory, up to a limit: a body announced or grown past it stops the
// transfer with an error, so an endless body cannot take all memory.
class BufferDownloadHandler : public DownloadHandler {
public:
    static constexpr uint64_t kDefaultMaxBytes = uint64_t(256) << 20;

    bool OnBegin(long responseCode, int64_t contentLength) override;
    bool OnData(std::span<const uint8_t> bytes) override;
    std::string error() const override { return error_; }
    std::span<const uint8_t> data() const override { return bytes_; }
    // Hands the body over (the handler is empty afterwards).
    std::vector<uint8_t> TakeData() { return std::move(bytes_); }

    void SetMaxBytes(uint64_t bytes) { maxBytes_ = bytes; }
    uint64_t maxBytes() const { return maxBytes_; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t maxBytes_ = kDefaultMaxBytes;
    std::string error_;
};

} // namespace engine
