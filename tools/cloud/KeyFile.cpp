/*
 * Obtains a server key from a setting if one is given, else from a file, and creates that file
 * with random bytes when there is no key to read. The setting takes precedence, and the file is
 * then left untouched.
 */
#include "tools/cloud/KeyFile.h"

#include "tools/cloud/CloudConfig.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace cloud {
namespace {

// Exact length of a key kept in a file, and the least a key from a setting may have.
constexpr size_t kKeyBytes = 32;

std::string ErrnoText() {
    return std::strerror(errno);
}

std::string ReadKey(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    std::string key(kKeyBytes, '\0');
    ssize_t got = ::read(fd, key.data(), key.size());
    ::close(fd);
    // A short file throws instead of being replaced, since a new key would invalidate all that the
    // old one signed.
    if (got != ssize_t(kKeyBytes)) throw std::runtime_error("key file " + file + " is damaged");
    return key;
}

std::string CreateKey(const std::string& file) {
    std::string key(kKeyBytes, '\0');
    randombytes_buf(key.data(), key.size());
    // The key is written under a temporary name, flushed, and then renamed, so a crash midway does
    // not leave a partial key under the real name. A leftover temporary file is removed first,
    // because O_EXCL would fail on it.
    std::string temp = file + ".new";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create key file " + file + ": " + ErrnoText());
    bool ok = ::write(fd, key.data(), key.size()) == ssize_t(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write key file " + file + ": " + ErrnoText());
    }
    return key;
}

} // namespace

std::string LoadOrCreateKey(const std::string& setting, const std::string& file) {
    if (std::string text = Setting(setting); !text.empty()) {
        std::string key(text.size(), '\0');
        size_t length = 0;
        // This is the standard alphabet with padding, unlike the URL-safe one used in tokens; 32
        // bytes take 44 characters. A longer key is kept whole.
        if (sodium_base642bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), text.data(),
                              text.size(), nullptr, &length, nullptr,
                              sodium_base64_VARIANT_ORIGINAL) != 0 ||
            length < kKeyBytes) {
            throw std::runtime_error("setting " + setting + " must be base64 of at least 32 bytes");
        }
        key.resize(length);
        return key;
    }
    if (std::string key = ReadKey(file); !key.empty()) return key;
    return CreateKey(file);
}

} // namespace cloud
