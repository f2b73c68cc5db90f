#pragma once
// A banner: a slim ad strip at a fixed place of the screen, shown as soon as it has loaded and
// until it is destroyed. Its events arrive on the SDK's event thread.
#include <memory>
#include <string>

#include "sdk/mobileads/AdEvent.h"
#include "sdk/mobileads/AdRequest.h"
#include "sdk/mobileads/AdTypes.h"

namespace mobileads {

namespace detail {
class AdCore;
}

class BannerView {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

private:
    std::shared_ptr<detail::AdCore> core_;

public:
    AdEvent<>& OnAdLoaded;
    AdEvent<LoadAdError>& OnAdFailedToLoad;
    AdEvent<>& OnAdOpening; // the user opened it
    AdEvent<>& OnAdClosed;  // and came back

    void LoadAd(const AdRequest& request);
    void Destroy();
    bool IsDestroyed() const;
    const AdSize size;
    const AdPosition position;
};

} // namespace mobileads
