#pragma once
// Checks unpacked bundle files against the digests of their asset list, a bounded number of
// bytes per step, so a routine spreads the work over frames: a bundle damaged or removed after
// unpacking must be unpacked again before the game runs.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Md5.h"
#include "ormek/Modules/ResourceModule/AppModuleAssetInfo.h"

namespace ormek {

// 32 lower-case hex digits of the file's MD5 digest (the form the asset list stores); empty
// when the file cannot be read.
using engine::Md5HexOfFile;

class BundleCheck {
public:
    // Bytes read per step by default: a few milliseconds of hashing.
    static constexpr size_t kBytesPerStep = size_t(4) << 20;

    // Every listed bundle below FOLDER, in the list's order; entries without an "Md5" are
    // only checked to exist.
    BundleCheck(const AppModuleAssetInfo& list, std::string folder);
    ~BundleCheck();
    BundleCheck(const BundleCheck&) = delete;
    BundleCheck& operator=(const BundleCheck&) = delete;

    // Reads up to BYTES; true once every bundle has been checked.
    bool Step(size_t bytes = kBytesPerStep);
    // The bundles missing or whose digest differs, in the list's order.
    const std::vector<std::string>& bad() const { return bad_; }

private:
    void FinishCurrent(bool readable);

    std::vector<std::pair<std::string, std::string>> wanted_; // id, lower-case digest
    std::string folder_;
    size_t next_ = 0;
    std::FILE* file_ = nullptr;
    std::unique_ptr<engine::Md5> digest_; // of the file being read
    std::vector<unsigned char> block_;
    std::vector<std::string> bad_;
};

} // namespace ormek
