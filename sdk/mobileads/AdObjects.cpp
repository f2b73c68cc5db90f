// The five ad objects: thin faces over their AdCore, which the house network drives.
#include "sdk/mobileads/AppOpenAd.h"
#include "sdk/mobileads/BannerView.h"
#include "sdk/mobileads/InterstitialAd.h"
#include "sdk/mobileads/RewardedAd.h"
#include "sdk/mobileads/RewardedInterstitialAd.h"
#include "sdk/mobileads/detail/AdCore.h"
#include "sdk/mobileads/detail/HouseAdNetwork.h"

namespace mobileads {

using detail::AdCore;
using detail::HouseAdNetwork;

// --- banner -------------------------------------------------------------------------------

BannerView::BannerView(std::string adUnitId, AdSize s, AdPosition p)
    : core_(std::make_shared<AdCore>(AdKind::Banner, std::move(adUnitId))),
      OnAdLoaded(core_->loaded), OnAdFailedToLoad(core_->failedToLoad), OnAdOpening(core_->opened),
      OnAdClosed(core_->closed), size(s), position(p) {}
// Releases this object's share of the core and does not call Destroy. The public events are
// references into the core, so they are valid only while something still owns it.
BannerView::~BannerView() = default;
// The request is ignored: its keywords and extras go no further. The core is passed as a shared
// pointer, which lets the network hold it independently of this view.
void BannerView::LoadAd(const AdRequest&) {
    HouseAdNetwork::Get().RequestLoad(core_);
}
void BannerView::Destroy() {
    HouseAdNetwork::Get().Destroy(core_);
}
bool BannerView::IsDestroyed() const {
    return core_->destroyed;
}

// --- interstitial -------------------------------------------------------------------------

InterstitialAd::InterstitialAd(std::string adUnitId)
    : core_(std::make_shared<AdCore>(AdKind::Interstitial, std::move(adUnitId))),
      OnAdLoaded(core_->loaded), OnAdFailedToLoad(core_->failedToLoad), OnAdOpening(core_->opened),
      OnAdFailedToShow(core_->failedToShow), OnAdClosed(core_->closed) {}
InterstitialAd::~InterstitialAd() = default;
void InterstitialAd::LoadAd(const AdRequest&) {
    HouseAdNetwork::Get().RequestLoad(core_);
}
// Both flags count, so a destroyed ad reports false even if it had loaded.
bool InterstitialAd::IsLoaded() const {
    return core_->loaded_ && !core_->destroyed;
}
// Nothing is checked here and no result is returned. The request goes to the network whatever
// IsLoaded says, and OnAdFailedToShow is the event for a failure.
void InterstitialAd::Show() {
    HouseAdNetwork::Get().RequestShow(core_);
}
void InterstitialAd::Destroy() {
    HouseAdNetwork::Get().Destroy(core_);
}

// --- rewarded -----------------------------------------------------------------------------

RewardedAd::RewardedAd(std::string adUnitId)
    : core_(std::make_shared<AdCore>(AdKind::Rewarded, std::move(adUnitId))),
      OnAdLoaded(core_->loaded), OnAdFailedToLoad(core_->failedToLoad), OnAdOpening(core_->opened),
      OnAdFailedToShow(core_->failedToShow), OnUserEarnedReward(core_->earnedReward),
      OnAdClosed(core_->closed) {}
RewardedAd::~RewardedAd() = default;
void RewardedAd::LoadAd(const AdRequest&) {
    HouseAdNetwork::Get().RequestLoad(core_);
}
bool RewardedAd::IsLoaded() const {
    return core_->loaded_ && !core_->destroyed;
}
// Passes no reward callback, unlike RewardedInterstitialAd::Show. Here the reward event is
// OnUserEarnedReward, which is bound to the core's earnedReward.
void RewardedAd::Show() {
    HouseAdNetwork::Get().RequestShow(core_);
}
void RewardedAd::Destroy() {
    HouseAdNetwork::Get().Destroy(core_);
}

// --- rewarded interstitial ----------------------------------------------------------------

RewardedInterstitialAd::RewardedInterstitialAd(std::string adUnitId)
    : core_(std::make_shared<AdCore>(AdKind::RewardedInterstitial, std::move(adUnitId))),
      OnAdDidPresentFullScreenContent(core_->opened),
      OnAdDidDismissFullScreenContent(core_->closed),
      OnAdFailedToPresentFullScreenContent(core_->failedToShow) {}
RewardedInterstitialAd::~RewardedInterstitialAd() = default;

// Creates the ad, starts its load and reports through callback. The request is ignored. Nothing is
// returned, so a caller that wants the ad must keep the pointer it gets in the callback; otherwise
// the ad goes once the completion is released.
void RewardedInterstitialAd::Load(const std::string& adUnitId, const AdRequest&,
                                  LoadCallback callback) {
    std::shared_ptr<RewardedInterstitialAd> ad(new RewardedInterstitialAd(adUnitId));
    auto core = ad->core_;
    // The completion keeps the new ad alive until it has been handed over.
    HouseAdNetwork::Get().RequestLoad(core, [ad, callback](const LoadAdError* error) {
        // The callback gets either the ad with a null error, or a null ad with the error. The test
        // matters because calling an empty std::function throws.
        if (callback) callback(error ? nullptr : ad, error);
    });
}
// The reward callback belongs to this one show request and is moved on to the network, not stored
// in the ad.
void RewardedInterstitialAd::Show(std::function<void(const Reward&)> userEarnedRewardCallback) {
    HouseAdNetwork::Get().RequestShow(core_, std::move(userEarnedRewardCallback));
}
void RewardedInterstitialAd::Destroy() {
    HouseAdNetwork::Get().Destroy(core_);
}

// --- app open -----------------------------------------------------------------------------

AppOpenAd::AppOpenAd(std::string adUnitId)
    : core_(std::make_shared<AdCore>(AdKind::AppOpen, std::move(adUnitId))),
      OnAdDidDismissFullScreenContent(core_->closed),
      OnAdFailedToPresentFullScreenContent(core_->failedToShow),
      OnAdDidPresentFullScreenContent(core_->opened), OnAdDidRecordImpression(core_->impression),
      OnPaidEvent(core_->paid) {}
AppOpenAd::~AppOpenAd() = default;

// Works like RewardedInterstitialAd::Load, with the orientation ignored as well as the request. A
// load that fails with code 3 calls back with a null ad and that error, and the new ad is dropped
// with the completion.
void AppOpenAd::Load(const std::string& adUnitId, ScreenOrientation, const AdRequest&,
                     LoadCallback callback) {
    // The constructor is private, so std::make_shared could not reach it; the static member calls
    // new itself.
    std::shared_ptr<AppOpenAd> ad(new AppOpenAd(adUnitId));
    auto core = ad->core_;
    HouseAdNetwork::Get().RequestLoad(core, [ad, callback](const LoadAdError* error) {
        if (callback) callback(error ? nullptr : ad, error);
    });
}
// Can turn false again after having been true, since Destroy works on the same core that is read
// here.
bool AppOpenAd::IsLoaded() const {
    return core_->loaded_ && !core_->destroyed;
}
void AppOpenAd::Show() {
    HouseAdNetwork::Get().RequestShow(core_);
}
// Acts on the shared core and leaves this object and its event references in place, so they can
// still be used afterwards.
void AppOpenAd::Destroy() {
    HouseAdNetwork::Get().Destroy(core_);
}

} // namespace mobileads
