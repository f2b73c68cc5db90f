/*
 * Computes MD5 through OpenSSL's EVP interface, either piece by piece or in one call for a string
 * or a file. A single ok flag carries a failure from set-up or Update through to Hex, which then
 * returns an empty string.
 */
#include "engine/core/Md5.h"

#include <cstdio>
#include <vector>

#include <openssl/evp.h>

namespace engine {

struct Md5::State {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), EVP_MD_CTX_free};
    bool ok = false;
};

Md5::Md5() : state_(std::make_unique<State>()) {
    state_->ok = state_->ctx && EVP_DigestInit_ex(state_->ctx.get(), EVP_md5(), nullptr) == 1;
}

Md5::~Md5() = default;

void Md5::Update(const void* bytes, size_t size) {
    state_->ok = state_->ok && EVP_DigestUpdate(state_->ctx.get(), bytes, size) == 1;
}

std::string Md5::Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    bool ok = state_->ok && EVP_DigestFinal_ex(state_->ctx.get(), digest, &length) == 1;
    // Finalising ends the digest, so a second Hex returns an empty string and later Updates do
    // nothing.
    state_->ok = false;
    if (!ok) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0x3F gives '3', then 'f'.
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

std::string Md5Hex(std::string_view bytes) {
    Md5 digest;
    digest.Update(bytes.data(), bytes.size());
    return digest.Hex();
}

std::string Md5HexOfFile(const std::string& path) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                            &std::fclose);
    if (!file) return {};
    Md5 digest;
    std::vector<unsigned char> block(1 << 20);
    for (;;) {
        size_t got = std::fread(block.data(), 1, block.size(), file.get());
        digest.Update(block.data(), got);
        // A short read means end of file or an error; only ferror tells them apart.
        if (got < block.size()) {
            if (std::ferror(file.get())) return {};
            break;
        }
    }
    return digest.Hex();
}

} // namespace engine
