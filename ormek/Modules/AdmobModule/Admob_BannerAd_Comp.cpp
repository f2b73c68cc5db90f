/*
 * Shows a banner at the top of the screen and tracks its state from the SDK's events. Load fetches
 * the ad-unit id, Show builds a fresh view, attaches the handlers and starts loading, and Hide or
 * Close destroys the view. The handlers run on the SDK's thread, so they write only the atomic
 * state and leave bannerView to the main thread.
 */
#include "ormek/Modules/AdmobModule/Admob_BannerAd_Comp.h"

#include "engine/core/Debug.h"
#include "ormek/Modules/AdmobModule/AdmobCompSupport.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"
#include "sdk/mobileads/BannerView.h"

namespace ormek {

void Admob_BannerAd_Comp::Load(ModelBase* module, const Args&) {
    // The base load comes first, since the id lookup below reads MyModule.
    ModelCompBase<AdmobModule>::Load(module, {});
    adUnitId = admob::UnitIdOf(MyModule, AdvType::BannerAd);
    state = AdvState::NoLoad;
    LoadEnd();
}

// The view is destroyed before the base closes, so no banner remains on screen after the
// component.
void Admob_BannerAd_Comp::Close() {
    if (bannerView) bannerView->Destroy();
    bannerView = nullptr;
    ModelCompBase<AdmobModule>::Close();
}

void Admob_BannerAd_Comp::Show() {
    admob::LogRequest("Admob_BannerAd_Comp", adUnitId, state);
    if (adUnitId.empty()) {
        engine::Debug::LogError("Admob_BannerAd_Comp No adUnitId:" + adUnitId);
        return;
    }
    // The banner being replaced goes, or it would stay on screen with nobody holding it.
    if (bannerView) bannerView->Destroy();
    // A view is built for one Show and never reused, even when the previous one had finished
    // loading.
    bannerView = std::make_shared<mobileads::BannerView>(adUnitId, mobileads::AdSize::Banner,
                                                         mobileads::AdPosition::Top);
    // The view keeps these handlers, so they hold the component weakly; an event that arrives
    // after the component is gone does nothing.
    auto self = admob::WeakSelf(this);
    bannerView->OnAdLoaded += [self] {
        if (auto c = self.lock()) c->HandleOnAdLoaded();
    };
    bannerView->OnAdFailedToLoad += [self](const mobileads::LoadAdError& error) {
        if (auto c = self.lock()) c->HandleOnAdFailedToLoad(error);
    };
    bannerView->OnAdOpening += [self] {
        if (auto c = self.lock()) c->HandleOnAdOpened();
    };
    bannerView->OnAdClosed += [self] {
        if (auto c = self.lock()) c->HandleOnAdClosed();
    };
    // Set before LoadAd: the answer may come on another thread, and a later write here could
    // overwrite its Loaded or NoLoad.
    state = AdvState::Loading;
    bannerView->LoadAd(mobileads::AdRequest::Builder().Build());
}

void Admob_BannerAd_Comp::Hide() {
    // Cleared, so that a second Hide finds nothing to destroy.
    if (bannerView) bannerView->Destroy();
    bannerView = nullptr;
}

void Admob_BannerAd_Comp::HandleOnAdLoaded() {
    engine::Debug::Log("Admob_BannerAd_Comp event received");
    state = AdvState::Loaded;
}

// A failed load is not retried here; the next Show starts again with a new view.
void Admob_BannerAd_Comp::HandleOnAdFailedToLoad(const mobileads::LoadAdError& error) {
    engine::Debug::Log("Admob_BannerAd_Comp event received with message: " + error.GetMessage());
    state = AdvState::NoLoad;
}

void Admob_BannerAd_Comp::HandleOnAdOpened() {
    engine::Debug::Log("Admob_BannerAd_Comp event received");
    state = AdvState::Playing;
}

void Admob_BannerAd_Comp::HandleOnAdClosed() {
    engine::Debug::Log("Admob_BannerAd_Comp event received");
    state = AdvState::NoLoad;
}

} // namespace ormek
