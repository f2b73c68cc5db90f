#pragma once
// A full-screen ad that pays like a rewarded ad but is offered between moments of play. Made
// only by the static Load; the reward goes to the callback given to Show. Completions and
// events arrive on the SDK's event thread.
#include <functional>
#include <memory>
#include <string>

#include "sdk/mobileads/AdEvent.h"
#include "sdk/mobileads/AdRequest.h"
#include "sdk/mobileads/AdTypes.h"

namespace mobileads {

namespace detail {
class AdCore;
}

class RewardedInterstitialAd {
public:
    // AD on success, ERROR (and no ad) on failure.
    using LoadCallback =
        std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, const LoadAdError* error)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);

    ~RewardedInterstitialAd();
    RewardedInterstitialAd(const RewardedInterstitialAd&) = delete;
    RewardedInterstitialAd& operator=(const RewardedInterstitialAd&) = delete;

private:
    explicit RewardedInterstitialAd(std::string adUnitId);
    std::shared_ptr<detail::AdCore> core_;

public:
    AdEvent<>& OnAdDidPresentFullScreenContent;
    AdEvent<>& OnAdDidDismissFullScreenContent;
    AdEvent<AdError>& OnAdFailedToPresentFullScreenContent;

    void Show(std::function<void(const Reward&)> userEarnedRewardCallback);
    void Destroy();
};

} // namespace mobileads
