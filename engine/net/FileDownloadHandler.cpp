#include "engine/net/FileDownloadHandler.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace engine {
namespace {
constexpr size_t kWriteBuffer = 256 * 1024;

std::string Describe(const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
}
} // namespace

FileDownloadHandler::FileDownloadHandler(std::filesystem::path path) : path_(std::move(path)) {}

FileDownloadHandler::~FileDownloadHandler() { Discard(); }

std::filesystem::path FileDownloadHandler::partialPath() const {
    auto partial = path_;
    partial += ".part";
    return partial;
}

bool FileDownloadHandler::OnBegin(long responseCode, int64_t) {
    Discard();
    error_.clear();
    writing_ = responseCode < 400;
    if (!writing_) return true;
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) {
        error_ = "cannot create folder " + path_.parent_path().string() + ": " + ec.message();
        return false;
    }
    file_ = std::fopen(partialPath().c_str(), "wb");
    ownsPartial_ = file_ != nullptr;
    if (!file_) {
        error_ = Describe("cannot open", partialPath(), errno);
        return false;
    }
    std::setvbuf(file_, nullptr, _IOFBF, kWriteBuffer);
    return true;
}

bool FileDownloadHandler::OnData(std::span<const uint8_t> bytes) {
    if (!writing_) return true;
    if (!file_) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        error_ = Describe("cannot write", partialPath(), errno);
        return false;
    }
    return true;
}

void FileDownloadHandler::OnComplete(bool succeeded) {
    if (!succeeded || !file_) {
        Discard();
        return;
    }
    std::FILE* file = std::exchange(file_, nullptr);
    bool flushed = std::fflush(file) == 0;
    int flushError = errno;
    if (std::fclose(file) != 0 && flushed) {
        flushed = false;
        flushError = errno;
    }
    if (!flushed) {
        error_ = Describe("cannot write", partialPath(), flushError);
        Discard();
        return;
    }
    std::error_code ec;
    std::filesystem::rename(partialPath(), path_, ec);
    if (!ec) ownsPartial_ = false;
    if (ec) {
        error_ = "cannot move " + partialPath().string() + " to " + path_.string() + ": " +
                 ec.message();
        Discard();
    }
}

void FileDownloadHandler::Discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // Only our own partial file: a retry with another handler may be writing the same name.
    if (!ownsPartial_) return;
    ownsPartial_ = false;
    std::error_code ec;
    std::filesystem::remove(partialPath(), ec);
}

} // namespace engine
