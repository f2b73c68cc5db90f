#include "engine/net/FileDownloadHandler.h"

#include <cerrno>
#include <chrono>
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

FileDownloadHandler::~FileDownloadHandler() {
    if (pending_.valid())
        pending_.wait();
    else
        Discard();
}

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
        // At once, so that an aborted or failed download has left nothing by its callback.
        Discard();
        return;
    }
    // Closing a large file and renaming it over an older one (which frees the old blocks and,
    // on ext4, starts writing the new ones out) can take longer than a frame: a worker does
    // it and IsReady() picks up the outcome.
    std::FILE* file = std::exchange(file_, nullptr);
    pending_ = std::async(std::launch::async, &FinishFile, file, partialPath(), path_);
}

bool FileDownloadHandler::IsReady() {
    if (!pending_.valid()) return true;
    if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    std::string failure = pending_.get();
    ownsPartial_ = false; // the worker has moved or removed it
    if (error_.empty()) error_ = std::move(failure);
    return true;
}

std::string FileDownloadHandler::FinishFile(std::FILE* file, std::filesystem::path partial,
                                            std::filesystem::path path) {
    std::string failure;
    bool flushed = std::fflush(file) == 0;
    int flushError = errno;
    if (std::fclose(file) != 0 && flushed) {
        flushed = false;
        flushError = errno;
    }
    std::error_code ec;
    if (flushed) {
        std::filesystem::rename(partial, path, ec);
        if (!ec) return {};
        failure = "cannot move " + partial.string() + " to " + path.string() + ": " + ec.message();
    } else {
        failure = Describe("cannot write", partial, flushError);
    }
    std::filesystem::remove(partial, ec);
    return failure;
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
