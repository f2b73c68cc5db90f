/*
 * Works through the wanted_ list one entry at a time, with next_ as the cursor. The open file and
 * its running digest stay in members between Step calls, so a file larger than one budget
 * continues where the last call stopped.
 */
#include "ormek/Modules/ResourceModule/BundleCheck.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

namespace ormek {

BundleCheck::BundleCheck(const AppModuleAssetInfo& list, std::string folder)
    : folder_(std::move(folder)) {
    for (const auto& [id, info] : list.AppResInfo) {
        std::string md5 = info.Md5;
        for (auto& c : md5)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        wanted_.emplace_back(id, std::move(md5));
    }
}

BundleCheck::~BundleCheck() {
    if (file_) std::fclose(file_);
}

void BundleCheck::FinishCurrent(bool readable) {
    const auto& [id, md5] = wanted_[next_];
    // A read error makes the bundle bad whatever the digest of the bytes read so far.
    if (!readable || digest_->Hex() != md5) bad_.push_back(id);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    digest_.reset();
    ++next_;
}

bool BundleCheck::Step(size_t bytes) {
    // A budget of 0 counts as 1, otherwise the loop would never run and the check never end.
    size_t left = std::max<size_t>(bytes, 1);
    while (next_ < wanted_.size() && left > 0) {
        const auto& [id, md5] = wanted_[next_];
        const std::string path = folder_ + "/" + id;
        if (md5.empty()) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) bad_.push_back(id);
            ++next_;
            continue;
        }
        if (!file_) {
            file_ = std::fopen(path.c_str(), "rb");
            if (!file_) {
                bad_.push_back(id);
                ++next_;
                continue;
            }
            digest_ = std::make_unique<engine::Md5>();
            if (block_.empty()) block_.resize(1 << 20);
        }
        const size_t want = std::min(block_.size(), left);
        const size_t got = std::fread(block_.data(), 1, want, file_);
        digest_->Update(block_.data(), got);
        left -= got;
        // With 1 MiB blocks and a 4 MiB budget, a file of exactly 2 MiB gives two full reads, and
        // only the third, of 0 bytes, ends it.
        if (got < want) FinishCurrent(!std::ferror(file_)); // the end of the file
    }
    return next_ >= wanted_.size();
}

} // namespace ormek
