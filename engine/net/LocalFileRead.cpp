// file:// addresses: read by the pump in pieces, a budget per poll, like a network download.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/net/CurlTransfer.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestPump.h"

namespace engine {
namespace {
// Serves file addresses through the same handler calls as a network download. OpenLocalFile turns
// the address into a path, opens the file and announces its size with BeginBody; after that
// ReadLocalFile passes pieces to OnBody, poll after poll, until it returns true. Endings go
// through EndTransfer, so the outcome is already recorded when OpenLocalFile returns false or
// ReadLocalFile returns true.
constexpr size_t kReadPiece = 256 * 1024;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The local path of a file:// address ("file:///p", "file://localhost/p", "file:/p"); false
// with `error` set for another host or a malformed escape.
bool LocalPath(const std::string& url, std::string& path, std::string& error) {
    // Skips the five characters of "file:", which the caller must have matched first.
    std::string rest = url.substr(5);
    if (rest.starts_with("//")) {
        rest = rest.substr(2);
        auto slash = rest.find('/');
        std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost" && host != "127.0.0.1") {
            error = "file:// addresses on another host are not supported: " + url;
            return false;
        }
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    // Query and fragment are cut off before the escapes are decoded, so an escaped question mark
    // stays in the name: /a%3Fb?x gives /a?b.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (!rest.starts_with("/")) {
        error = "not an absolute file:// address: " + url;
        return false;
    }
    path.clear();
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must lie inside the string: in "/a%2" the percent sign is at 2 and the size
        // is 4, so the escape is refused.
        int hi = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        int lo = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
        // %00 is refused as well, because fopen takes a C string and would stop at the NUL,
        // opening another path.
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
            error = "bad escape in file:// address: " + url;
            return false;
        }
        path += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}
} // namespace

bool WebRequest::IsLocalFile() const {
    return StartsWithNoCase(url_, "file:");
}

bool WebRequest::OpenLocalFile() {
    std::string path, error;
    if (method_ != "GET" && method_ != "HEAD") {
        EndTransfer(Ending::Failed, "file:// addresses can only be read: " + url_);
        return false;
    }
    if (!LocalPath(url_, path, error)) {
        EndTransfer(Ending::Failed, error);
        return false;
    }
    localFile_ = std::make_unique<LocalFileRead>();
    localFile_->path = path;
    localFile_->file = std::fopen(path.c_str(), "rb");
    struct stat info {};
    if (!localFile_->file) {
        EndTransfer(Ending::Failed, "cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    // On Linux fopen can open a directory for reading, so the type is checked on the open file.
    if (fstat(fileno(localFile_->file), &info) != 0 || !S_ISREG(info.st_mode)) {
        EndTransfer(Ending::Failed, "cannot read " + path + ": not a regular file");
        return false;
    }
    expectedContentLength_ = int64_t(info.st_size);
    if (!BeginBody(0, expectedContentLength_)) {
        EndTransfer(Ending::Completed); // reported as the handler's refusal
        return false;
    }
    return true;
}

bool WebRequest::ReadLocalFile() {
    if (abortRequested_) {
        EndTransfer(Ending::Aborted);
        return true;
    }
    if (method_ == "HEAD") {
        EndTransfer(Ending::Completed);
        return true;
    }
    std::vector<char> piece(kReadPiece);
    // OnBody lowers budgetLeft_ and sets tookThisPoll_, so a poll that begins with budget and a
    // cleared flag reads one piece even when its time is up.
    while (budgetLeft_ > 0 && !(tookThisPoll_ && WebRequestPump::PollTimeUp())) {
        const size_t want = std::min(kReadPiece, budgetLeft_);
        size_t n = std::fread(piece.data(), 1, want, localFile_->file);
        if (n > 0 && OnBody(piece.data(), n) != n) {
            EndTransfer(abortRequested_ ? Ending::Aborted : Ending::Completed);
            return true;
        }
        // A read that exactly reaches the end still returns want bytes; the end then shows as a
        // read of 0 in the next round or poll.
        if (n < want) {
            if (std::ferror(localFile_->file)) {
                EndTransfer(Ending::Failed,
                            "cannot read " + localFile_->path + ": " + std::strerror(errno));
            } else {
                EndTransfer(Ending::Completed);
            }
            return true;
        }
    }
    UpdateProgress();
    return false;
}

} // namespace engine
