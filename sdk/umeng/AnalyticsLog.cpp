/*
 * Appends lines to the highest-numbered file and reads them back in batches from a cursor the
 * caller holds. Open must come first: it fixes the folder, picks the file to go on with and ends a
 * torn last line. Append keeps count of the size to know when to move on, while Read and Files
 * look at the folder afresh on each call and need no open descriptor. Read stores no progress: the
 * caller hands the new cursor to SaveCursor once it is done with the lines.
 */
#include "sdk/umeng/AnalyticsLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Debug.h"

namespace fs = std::filesystem;

namespace umeng::detail {

namespace {
constexpr const char* kPrefix = "umeng-";
constexpr const char* kSuffix = ".jsonl";
constexpr const char* kCursorFile = "upload-cursor.json";
} // namespace

AnalyticsLog::~AnalyticsLog() {
    Close();
}

bool AnalyticsLog::Open(const std::string& folder, int64_t rotateBytes, int keepFiles,
                        std::string* error) {
    Close();
    folder_ = folder;
    rotateBytes_ = std::max<int64_t>(rotateBytes, 1024);
    // With two as the minimum, a rotation leaves the file just filled in place beside the new one.
    keepFiles_ = std::max(keepFiles, 2);
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec || !fs::is_directory(folder_)) {
        if (error) *error = folder_ + ": cannot create the analytics folder: " + ec.message();
        return false;
    }
    auto files = Files();
    // Goes on with the newest file even if it is already over the limit; the first Append then
    // rotates.
    current_ = files.empty() ? 1 : files.back();
    OpenCurrent();
    if (fd_ < 0) {
        if (error) *error = FilePath(current_) + ": cannot open for writing";
        return false;
    }
    // A line torn by a crash would swallow the next one: end it, so only it is lost.
    if (size_ > 0) {
        std::ifstream in(FilePath(current_), std::ios::binary);
        in.seekg(size_ - 1);
        char last = '\n';
        if (in.get(last) && last != '\n' && ::write(fd_, "\n", 1) == 1) ++size_;
    }
    return true;
}

void AnalyticsLog::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Pads to six digits, so 7 gives umeng-000007.jsonl; longer numbers widen the name, so Files has
// to sort by value.
std::string AnalyticsLog::FilePath(int64_t number) const {
    char name[64];
    std::snprintf(name, sizeof name, "%s%06lld%s", kPrefix, static_cast<long long>(number),
                  kSuffix);
    return (fs::path(folder_) / name).string();
}

std::vector<int64_t> AnalyticsLog::Files() const {
    std::vector<int64_t> numbers;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(folder_, ec)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
        // Prefix and suffix are six characters each; changing either constant means changing these
        // numbers too.
        std::string digits = name.substr(6, name.size() - 6 - 6);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
        numbers.push_back(std::stoll(digits));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void AnalyticsLog::OpenCurrent() {
    Close();
    std::string path = FilePath(current_);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    struct stat st {};
    // Taken from the file itself, because an existing one is appended to and its old bytes count
    // towards rotation.
    size_ = (fd_ >= 0 && ::fstat(fd_, &st) == 0) ? st.st_size : 0;
}

bool AnalyticsLog::Append(const std::string& line) {
    // Checked before the write, so a file can pass the limit by its last line: with a limit of
    // 1024, a file of 1000 bytes still takes a 100-byte line, ends at 1101, and the next line
    // starts a new file.
    if (fd_ >= 0 && size_ >= rotateBytes_) {
        ++current_;
        OpenCurrent();
        auto files = Files();
        // The list already holds the new file: with nine files and eight to keep, only i = 0 meets
        // i + 8 < 9, so the oldest goes, whether uploaded or not.
        for (size_t i = 0; i + size_t(keepFiles_) < files.size(); ++i) {
            std::error_code ec;
            fs::remove(FilePath(files[i]), ec);
        }
    }
    // A failed open is tried again on each later line, so logging resumes once the folder is
    // writable.
    if (fd_ < 0) OpenCurrent();
    std::string data = line + "\n";
    // One write per line: a crash leaves at most the last line torn, which readers skip.
    ssize_t n = fd_ >= 0 ? ::write(fd_, data.data(), data.size()) : -1;
    if (n != ssize_t(data.size())) {
        if (!failing_)
            engine::Debug::LogError("Analytics log " + FilePath(current_) +
                                    ": the line could not be written");
        failing_ = true;
        return false;
    }
    failing_ = false;
    size_ += n;
    return true;
}

std::vector<std::string> AnalyticsLog::Read(LogCursor cursor, size_t maxLines, size_t maxBytes,
                                            LogCursor* next) const {
    std::vector<std::string> lines;
    size_t bytes = 0;
    auto files = Files();
    LogCursor at = cursor;
    for (int64_t number : files) {
        if (number < at.file) continue;
        // Also covers a cursor whose file was dropped: {3, 500} becomes {5, 0} when 5 is the
        // oldest left.
        if (number > at.file) at = {number, 0};
        std::ifstream in(FilePath(number), std::ios::binary);
        if (!in) continue;
        in.seekg(at.offset);
        std::string line;
        while (lines.size() < maxLines) {
            std::streampos start = in.tellg();
            if (!std::getline(in, line)) break;
            if (in.eof()) break; // no newline yet: still being written, or torn
            // The first line is taken even when it alone exceeds the byte limit, or the reader
            // could not get past it.
            if (bytes + line.size() + 1 > maxBytes && !lines.empty()) {
                in.seekg(start);
                break;
            }
            // Moves before the JSON check, so the cursor also passes lines that are discarded.
            at.offset = int64_t(in.tellg());
            if (!nlohmann::json::accept(line)) continue; // torn by a crash: passed over
            bytes += line.size() + 1;
            lines.push_back(std::move(line));
        }
        if (lines.size() >= maxLines || bytes >= maxBytes) break;
    }
    if (next) *next = at;
    return lines;
}

LogCursor AnalyticsLog::LoadCursor() const {
    std::ifstream in(fs::path(folder_) / kCursorFile);
    // Without a saved cursor {0, 0} is returned; numbering starts at 1, so Read begins at the
    // oldest file.
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Debug::LogWarning("Analytics upload cursor " +
                                  (fs::path(folder_) / kCursorFile).string() +
                                  " is damaged; uploading from the oldest file kept");
        return {};
    }
    return {j.value("file", int64_t(0)), j.value("offset", int64_t(0))};
}

bool AnalyticsLog::SaveCursor(const LogCursor& cursor) const {
    fs::path path = fs::path(folder_) / kCursorFile;
    fs::path tmp = path;
    tmp += ".tmp";
    {
        // The inner scope closes the temporary file before the rename; a failed write returns
        // early and leaves the previous cursor in place.
        std::ofstream out(tmp, std::ios::trunc);
        out << nlohmann::json{{"file", cursor.file}, {"offset", cursor.offset}}.dump() << "\n";
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

} // namespace umeng::detail
