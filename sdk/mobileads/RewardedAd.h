#pragma once
// A full-screen ad that pays the user (OnUserEarnedReward) for watching it to the end. Its
// events arrive on the SDK's event thread; the reward comes before the close.
#include <memory>
#include <string>

#include "sdk/mobileads/AdEvent.h"
#include "sdk/mobileads/AdRequest.h"
#include "sdk/mobileads/AdTypes.h"

namespace mobileads {

namespace detail {
class AdCore;
}

class RewardedAd {
public:
    explicit RewardedAd(std::string adUnitId);
    ~RewardedAd();
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;

private:
    std::shared_ptr<detail::AdCore> core_;

public:
    AdEvent<>& OnAdLoaded;
    AdEvent<LoadAdError>& OnAdFailedToLoad;
    AdEvent<>& OnAdOpening;
    AdEvent<AdError>& OnAdFailedToShow;
    AdEvent<Reward>& OnUserEarnedReward;
    AdEvent<>& OnAdClosed;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
    void Destroy();
};

} // namespace mobileads
