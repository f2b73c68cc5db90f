#pragma once
// The analytics log on disk: JSON lines in numbered files (umeng-000001.jsonl, ...), a new
// file once the current one has grown past the rotation size, the oldest dropped beyond the
// number kept. The upload cursor (file number and byte offset of the first line not yet
// uploaded) lives beside them and is replaced whole, so a crash leaves the old or the new one.
// Used by one thread at a time (the analytics worker).
#include <cstdint>
#include <string>
#include <vector>

namespace umeng::detail {

struct LogCursor {
    int64_t file = 0;
    int64_t offset = 0;
    bool operator==(const LogCursor&) const = default;
};

class AnalyticsLog {
public:
    ~AnalyticsLog();
    // Creates FOLDER when needed; false with ERROR when it cannot be written.
    bool Open(const std::string& folder, int64_t rotateBytes, int keepFiles, std::string* error);
    void Close();
    // LINE without its newline; false when the disk refused it (reported once per failure run).
    bool Append(const std::string& line);

    // Complete lines from CURSOR on, at most MAXLINES and MAXBYTES; torn or unreadable lines
    // are passed over. NEXT is the cursor after the last line read.
    std::vector<std::string> Read(LogCursor cursor, size_t maxLines, size_t maxBytes,
                                  LogCursor* next) const;
    LogCursor LoadCursor() const;
    bool SaveCursor(const LogCursor& cursor) const;

    std::string FilePath(int64_t number) const;
    std::vector<int64_t> Files() const; // numbers, oldest first
    const std::string& folder() const { return folder_; }

private:
    void OpenCurrent();
    std::string folder_;
    int64_t rotateBytes_ = 1 << 20;
    int keepFiles_ = 8;
    int64_t current_ = 1;
    int64_t size_ = 0;
    int fd_ = -1;
    bool failing_ = false;
};

} // namespace umeng::detail
