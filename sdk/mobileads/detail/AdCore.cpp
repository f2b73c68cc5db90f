/*
 * Names the ad kinds and gives each ad core its identity and a single way to drop its subscribers.
 */
#include "sdk/mobileads/detail/AdCore.h"

namespace mobileads {

const char* AdKindName(AdKind kind) {
    switch (kind) {
    case AdKind::AppOpen:
        return "AppOpen";
    case AdKind::Banner:
        return "Banner";
    case AdKind::Interstitial:
        return "Interstitial";
    case AdKind::Rewarded:
        return "Rewarded";
    case AdKind::RewardedInterstitial:
        return "RewardedInterstitial";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "";
}

namespace detail {

namespace {
// Atomic so that cores made on different threads still get distinct serials; fetch_add returns the
// old value, so the first is 1.
std::atomic<uint64_t> nextSerial{1};
}

AdCore::AdCore(AdKind k, std::string id)
    : kind(k), adUnitId(std::move(id)), serial(nextSerial.fetch_add(1)) {}

void AdCore::ClearHandlers() {
    loaded.Clear();
    failedToLoad.Clear();
    opened.Clear();
    failedToShow.Clear();
    earnedReward.Clear();
    closed.Clear();
    impression.Clear();
    paid.Clear();
}

} // namespace detail
} // namespace mobileads
