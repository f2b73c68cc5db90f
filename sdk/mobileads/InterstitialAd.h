#pragma once
// A full-screen ad shown between two moments of play. Load, wait for OnAdLoaded, Show once.
// Its events arrive on the SDK's event thread.
#include <memory>
#include <string>

#include "sdk/mobileads/AdEvent.h"
#include "sdk/mobileads/AdRequest.h"
#include "sdk/mobileads/AdTypes.h"

namespace mobileads {

namespace detail {
class AdCore;
}

class InterstitialAd {
public:
    explicit InterstitialAd(std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

private:
    std::shared_ptr<detail::AdCore> core_;

public:
    AdEvent<>& OnAdLoaded;
    AdEvent<LoadAdError>& OnAdFailedToLoad;
    AdEvent<>& OnAdOpening;
    AdEvent<AdError>& OnAdFailedToShow;
    AdEvent<>& OnAdClosed;

    void LoadAd(const AdRequest& request);
    // Loaded and not yet shown.
    bool IsLoaded() const;
    void Show();
    void Destroy();
};

} // namespace mobileads
