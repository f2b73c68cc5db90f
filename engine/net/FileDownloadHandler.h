#pragma once
// Streams the body to a file. The writes happen on a writer thread of the handler, so a slow
// disk never holds up the frame that polls the transfer; what is held in memory is the body
// received but not yet written.
// The body goes to "<path>.part" first and replaces the file at path only once every byte has
// arrived, so a failed or aborted download never leaves a torn file under the real name and a
// file already there stays intact. A retry starts the partial file afresh.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/DownloadHandler.h"

namespace engine {

class FileDownloadHandler : public DownloadHandler {
public:
    explicit FileDownloadHandler(std::filesystem::path path);
    ~FileDownloadHandler() override;
    FileDownloadHandler(const FileDownloadHandler&) = delete;
    FileDownloadHandler& operator=(const FileDownloadHandler&) = delete;

    bool OnBegin(long responseCode, int64_t contentLength) override;
    bool OnData(std::span<const uint8_t> bytes) override;
    void OnComplete(bool succeeded) override;
    bool IsReady() override;
    std::string error() const override { return error_; }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path partialPath() const;

private:
    // What the writer thread is asked to do once the queued chunks are written.
    enum class End { None, Finish, Abandon };

    void Discard();
    std::string WriterLoop(std::FILE* file);
    static std::string FinishFile(std::FILE* file, std::filesystem::path partial,
                                  std::filesystem::path path);

    std::filesystem::path path_;
    bool writing_ = false;     // false for error statuses: their body is not the file
    bool ownsPartial_ = false; // this handler made the partial file and has not let go of it
    std::string error_;

    std::mutex mutex_; // guards the fields below, shared with the writer
    std::condition_variable wake_;
    std::deque<std::vector<uint8_t>> chunks_;
    End end_ = End::None;
    std::string writeError_;
    std::future<std::string> pending_; // the writer: writes, then the close and rename
};

} // namespace engine
