#pragma once
// MD5 digests as 32 lower-case hex digits, the form asset lists and version files store. Not
// for security: the digests only catch damaged or stale files.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A digest fed piece by piece, for files hashed over several frames.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void Update(const void* bytes, size_t size);
    // The digest of everything fed so far, once; empty when hashing failed.
    std::string Hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::string Md5Hex(std::string_view bytes);
// The digest of a file's bytes, read in blocks; empty when the file cannot be read.
std::string Md5HexOfFile(const std::string& path);

} // namespace engine
