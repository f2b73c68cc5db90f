/*
 * Writes a response body to disk through a writer thread. OnBegin opens the partial file and
 * starts WriterLoop, OnData queues copies of the pieces, and OnComplete either asks the writer to
 * finish or drops the download. The mutex covers the queue, the requested ending and the write
 * error; the writer does not touch error_, writing_ or ownsPartial_. A write error travels back
 * through writeError_ to the next OnData, or as the writer's return value to IsReady.
 */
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

// Waits for the writer, which uses members of this object. A download still under way loses its
// partial file, while one already told to finish is completed first.
FileDownloadHandler::~FileDownloadHandler() {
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
    // The body of an error status, say 404, is accepted by OnData and dropped, so no file is
    // created for it.
    writing_ = responseCode < 400;
    if (!writing_) return true;
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) {
        error_ = "cannot create folder " + path_.parent_path().string() + ": " + ec.message();
        return false;
    }
    std::FILE* file = std::fopen(partialPath().c_str(), "wb");
    ownsPartial_ = file != nullptr;
    if (!file) {
        error_ = Describe("cannot open", partialPath(), errno);
        return false;
    }
    std::setvbuf(file, nullptr, _IOFBF, kWriteBuffer);
    {
        // Reset before the thread starts: a Finish or Abandon left over from the previous attempt
        // would end the new writer early.
        std::lock_guard lock(mutex_);
        chunks_.clear();
        end_ = End::None;
        writeError_.clear();
    }
    pending_ = std::async(std::launch::async, &FileDownloadHandler::WriterLoop, this, file);
    return true;
}

bool FileDownloadHandler::OnData(std::span<const uint8_t> bytes) {
    if (!writing_) return true;
    if (!pending_.valid()) return false;
    std::lock_guard lock(mutex_);
    if (!writeError_.empty()) {
        error_ = writeError_;
        return false;
    }
    chunks_.emplace_back(bytes.begin(), bytes.end());
    wake_.notify_one();
    return true;
}

void FileDownloadHandler::OnComplete(bool succeeded) {
    if (!succeeded || !pending_.valid()) {
        // At once, so that an aborted or failed download has left nothing by its callback.
        Discard();
        return;
    }
    // The writer writes what is queued, then closes the file and renames it over an older one
    // (which frees the old blocks and, on ext4, starts writing the new ones out); IsReady()
    // picks up the outcome.
    std::lock_guard lock(mutex_);
    end_ = End::Finish;
    wake_.notify_one();
}

bool FileDownloadHandler::IsReady() {
    if (!pending_.valid()) return true;
    if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    std::string failure = pending_.get();
    ownsPartial_ = false; // the writer has moved or removed it
    if (error_.empty()) error_ = std::move(failure);
    return true;
}

std::string FileDownloadHandler::WriterLoop(std::FILE* file) {
    for (;;) {
        std::vector<uint8_t> chunk;
        End end = End::None;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !chunks_.empty() || end_ != End::None; });
            // Abandon overtakes the queue, while Finish is taken up only once the queue is empty,
            // so three queued chunks are all tried before the rename.
            if (end_ == End::Abandon) {
                chunks_.clear();
                end = End::Abandon;
            } else if (!chunks_.empty()) {
                chunk = std::move(chunks_.front());
                chunks_.pop_front();
            } else {
                end = end_;
            }
        }
        if (end == End::Abandon) {
            std::fclose(file);
            std::error_code ec;
            std::filesystem::remove(partialPath(), ec);
            return {};
        }
        if (end == End::Finish) {
            std::string failure;
            {
                std::lock_guard lock(mutex_);
                failure = writeError_;
            }
            if (!failure.empty()) {
                std::fclose(file);
                std::error_code ec;
                std::filesystem::remove(partialPath(), ec);
                return failure;
            }
            return FinishFile(file, partialPath(), path_);
        }
        // After a short write the loop keeps running and waits for an ending. Chunks queued before
        // OnData sees the error are still tried, but the first error is the one kept, and it makes
        // the finish fail.
        if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
            std::lock_guard lock(mutex_);
            if (writeError_.empty()) writeError_ = Describe("cannot write", partialPath(), errno);
            chunks_.clear();
        }
    }
}

std::string FileDownloadHandler::FinishFile(std::FILE* file, std::filesystem::path partial,
                                            std::filesystem::path path) {
    std::string failure;
    bool flushed = std::fflush(file) == 0;
    int flushError = errno;
    // The file is closed even after a failed flush, but the error of the close counts only when
    // the flush went well, so the first cause is reported.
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
    if (pending_.valid()) {
        {
            std::lock_guard lock(mutex_);
            // A Finish already asked for stands: the wait below then lasts until the queued data
            // is written and the file is closed and renamed.
            if (end_ == End::None) end_ = End::Abandon;
            wake_.notify_one();
        }
        pending_.wait();
        pending_.get();
        ownsPartial_ = false; // the writer has moved or removed it
        return;
    }
    // Only our own partial file: a retry with another handler may be writing the same name.
    if (!ownsPartial_) return;
    ownsPartial_ = false;
    std::error_code ec;
    std::filesystem::remove(partialPath(), ec);
}

} // namespace engine
