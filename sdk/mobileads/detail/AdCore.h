#pragma once
// The shared inside of every ad object: its events, its flags and its place in the network.
// The public classes (BannerView, InterstitialAd, ...) show the events of their kind; the
// network holds the core while a load is outstanding, while it is on screen and, for a banner,
// until it is destroyed, so an ad dropped by its owner still finishes what it started.
#include <atomic>
#include <cstdint>
#include <string>

#include "sdk/mobileads/AdEvent.h"
#include "sdk/mobileads/AdTypes.h"

namespace mobileads {

enum class AdKind : int32_t {
    AppOpen = 0,
    Banner = 1,
    Interstitial = 2,
    Rewarded = 3,
    RewardedInterstitial = 4
};
const char* AdKindName(AdKind kind);

namespace detail {

class AdCore {
public:
    AdCore(AdKind kind, std::string adUnitId);

    const AdKind kind;
    const std::string adUnitId;
    const uint64_t serial; // 1, 2, ... in order of creation

    AdEvent<> loaded;
    AdEvent<LoadAdError> failedToLoad;
    AdEvent<> opened;
    AdEvent<AdError> failedToShow;
    AdEvent<Reward> earnedReward;
    AdEvent<> closed;
    AdEvent<> impression;
    AdEvent<AdValue> paid;

    std::atomic<bool> loaded_{false}; // filled and not yet shown
    std::atomic<bool> used{false};    // shown once
    std::atomic<bool> destroyed{false};
    std::string creative; // the card it filled with; the network's lock guards it

    // Drops every handler, so nothing the owner subscribed runs after Destroy.
    void ClearHandlers();
};

} // namespace detail
} // namespace mobileads
