#include "sdk/mobileads/detail/AdOverlay.h"

namespace mobileads::detail {

std::unique_ptr<AdOverlay> AdOverlay::Create(const std::string&, std::function<void()>) {
    return nullptr;
}

std::unique_ptr<BannerStrip> BannerStrip::Create(const std::string&, std::function<void()>) {
    return nullptr;
}

} // namespace mobileads::detail
