/*
 * Keeps one interstitial on record and loads its successor whenever it is closed or hidden. Start
 * makes the first request, Show presents the ad if it is ready, and closing or hiding it destroys
 * it and calls Request again. The main thread and the SDK's thread both reach the interstitial
 * pointer, so it is read and swapped under interstitialMutex, while the calls into the ad are made
 * after the lock is released.
 */
#include "ormek/Modules/AdmobModule/Admob_InterstitialAd_Comp.h"

#include "engine/core/Debug.h"
#include "ormek/Modules/AdmobModule/AdmobCompSupport.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"
#include "sdk/mobileads/InterstitialAd.h"

namespace ormek {

void Admob_InterstitialAd_Comp::Load(ModelBase* module, const Args&) {
    ModelCompBase<AdmobModule>::Load(module, {});
    adUnitId = admob::UnitIdOf(MyModule, AdvType::IntersitialAd);
    state = AdvState::NoLoad;
    LoadEnd();
}

// Relies on Load having set adUnitId; an unconfigured kind makes no request and so logs no error
// at start.
void Admob_InterstitialAd_Comp::Start(const Args& agr) {
    ModelCompBase<AdmobModule>::Start(agr);
    if (!adUnitId.empty()) Request();
}

void Admob_InterstitialAd_Comp::Close() {
    std::shared_ptr<mobileads::InterstitialAd> held;
    {
        // The pointer is taken out under the lock and destroyed after it, so the SDK is not called
        // with the mutex held.
        std::lock_guard lock(interstitialMutex);
        held = std::move(interstitial);
        interstitial = nullptr;
    }
    if (held) held->Destroy();
    ModelCompBase<AdmobModule>::Close();
}

void Admob_InterstitialAd_Comp::Request() {
    admob::LogRequest("Admob_InterstitialAd_Comp", adUnitId, state);
    if (adUnitId.empty()) {
        engine::Debug::LogError("Admob_InterstitialAd_Comp No adUnitId");
        return;
    }
    // Each request makes a new ad object; the handlers are attached before LoadAd so that no event
    // is missed.
    auto ad = std::make_shared<mobileads::InterstitialAd>(adUnitId);
    {
        std::lock_guard lock(interstitialMutex);
        interstitial = ad;
    }
    auto self = admob::WeakSelf(this);
    // Weak, because the ad stores the close handler itself: a shared pointer there would make the
    // ad own itself and never be freed.
    std::weak_ptr<mobileads::InterstitialAd> which = ad;
    ad->OnAdLoaded += [self] {
        if (auto c = self.lock()) c->HandleOnAdLoaded();
    };
    ad->OnAdFailedToLoad += [self](const mobileads::LoadAdError& error) {
        if (auto c = self.lock()) c->HandleOnAdFailedToLoad(error);
    };
    ad->OnAdOpening += [self] {
        if (auto c = self.lock()) c->HandleOnAdOpened();
    };
    ad->OnAdClosed += [self, which] {
        auto c = self.lock();
        if (!c) return;
        // Only the interstitial on record is replaced: a closed one that was already
        // replaced has nothing to hand on.
        {
            // After a Hide, for example, the record already names the newly requested ad; a late
            // close event from the old one must not destroy that.
            std::lock_guard lock(c->interstitialMutex);
            if (c->interstitial != which.lock()) {
                engine::Debug::Log("Admob_InterstitialAd_Comp HandleOnAdClosed");
                return;
            }
        }
        c->HandleOnAdClosed();
    };
    // Written before LoadAd, so that a quick answer on the SDK's thread is not overwritten by
    // Loading.
    state = AdvState::Loading;
    ad->LoadAd(mobileads::AdRequest::Builder().Build());
}

// The local copy keeps the ad alive even if a close handler clears the record meanwhile. An ad
// that is not ready is not shown later by itself: the caller has to call Show again.
void Admob_InterstitialAd_Comp::Show() {
    std::shared_ptr<mobileads::InterstitialAd> ad;
    {
        std::lock_guard lock(interstitialMutex);
        ad = interstitial;
    }
    if (ad && ad->IsLoaded()) {
        ad->Show();
        return;
    }
    // While the state is Loading a request is already under way, so none is added.
    if (state == AdvState::NoLoad) Request();
}

void Admob_InterstitialAd_Comp::Hide() {
    std::shared_ptr<mobileads::InterstitialAd> held;
    {
        std::lock_guard lock(interstitialMutex);
        held = std::move(interstitial);
        interstitial = nullptr;
    }
    if (held) held->Destroy();
    state = AdvState::NoLoad;
    Request();
}

void Admob_InterstitialAd_Comp::HandleOnAdLoaded() {
    engine::Debug::Log("Admob_InterstitialAd_Comp HandleOnAdLoaded");
    state = AdvState::Loaded;
}

// No retry follows a failure. NoLoad is what lets the next Show make a new request.
void Admob_InterstitialAd_Comp::HandleOnAdFailedToLoad(const mobileads::LoadAdError& error) {
    engine::Debug::Log("Admob_InterstitialAd_Comp HandleOnAdFailedToLoad message: " +
                       error.GetMessage());
    state = AdvState::NoLoad;
}

void Admob_InterstitialAd_Comp::HandleOnAdOpened() {
    // The state stays Loaded while the interstitial is on screen.
    engine::Debug::Log("Admob_InterstitialAd_Comp HandleOnAdOpened");
}

// Runs on the SDK's thread once the close handler has matched the ad to the record, so the new
// request is made from that thread too.
void Admob_InterstitialAd_Comp::HandleOnAdClosed() {
    engine::Debug::Log("Admob_InterstitialAd_Comp HandleOnAdClosed");
    std::shared_ptr<mobileads::InterstitialAd> held;
    {
        std::lock_guard lock(interstitialMutex);
        held = std::move(interstitial);
        interstitial = nullptr;
    }
    if (held) held->Destroy();
    state = AdvState::NoLoad;
    Request(); // the next one is ready by the next time it is asked for
}

} // namespace ormek
