#pragma once
// Streams the body to a file; nothing but a small write buffer is held in memory.
// The body goes to "<path>.part" first and replaces the file at path only once every byte has
// arrived, so a failed or aborted download never leaves a torn file under the real name and a
// file already there stays intact. A retry starts the partial file afresh.
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>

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
    void Discard();
    static std::string FinishFile(std::FILE* file, std::filesystem::path partial,
                                  std::filesystem::path path);

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    bool writing_ = false;     // false for error statuses: their body is not the file
    bool ownsPartial_ = false; // this handler made the partial file and has not let go of it
    std::string error_;
    std::future<std::string> pending_; // the close and rename on a worker
};

} // namespace engine
