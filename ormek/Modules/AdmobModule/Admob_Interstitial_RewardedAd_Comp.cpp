/*
 * Loads a rewarded interstitial, shows it, and tells the caller of Show whether a reward was
 * earned. Request loads an ad, HandleLoadCompleted records it and attaches its events, and Show
 * stores the callback until a reward, a dismissal, a failed presentation, Hide or Close answers
 * it. Load results and ad events arrive on the SDK's thread; callbacks are answered on the main
 * loop through MainThreadExecutor. The ad pointer is shared between the threads and guarded by
 * adMutex.
 */
#include "ormek/Modules/AdmobModule/Admob_Interstitial_RewardedAd_Comp.h"

#include "engine/core/Debug.h"
#include "ormek/Modules/AdmobModule/AdmobCompSupport.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"
#include "sdk/mobileads/MainThreadExecutor.h"
#include "sdk/mobileads/RewardedInterstitialAd.h"

namespace ormek {

namespace {
// Empties the slot before calling, so one callback gets one answer however many endings follow. It
// also lets the callback call Show again: that call finds the slot free and its new callback is
// not wiped afterwards.
void Answer(AdvRewardCall& slot, bool rewarded) {
    AdvRewardCall call = std::move(slot);
    slot = nullptr;
    if (call) call(rewarded);
}
} // namespace

void Admob_Interstitial_RewardedAd_Comp::Load(ModelBase* module, const Args&) {
    ModelCompBase<AdmobModule>::Load(module, {});
    adUnitId = admob::UnitIdOf(MyModule, AdvType::IntersitialAd_RewardedAd);
    state = AdvState::NoLoad;
    LoadEnd();
}

// Load must have run before this, as it supplies the id.
void Admob_Interstitial_RewardedAd_Comp::Start(const Args& agr) {
    ModelCompBase<AdmobModule>::Start(agr);
    if (!adUnitId.empty()) Request();
}

// A caller still waiting hears false here, since the events of the destroyed ad can no longer be
// counted on to answer it.
void Admob_Interstitial_RewardedAd_Comp::Close() {
    std::shared_ptr<mobileads::RewardedInterstitialAd> held;
    {
        std::lock_guard lock(adMutex);
        held = std::move(rewardedInterstitialAd);
        rewardedInterstitialAd = nullptr;
    }
    if (held) held->Destroy();
    Answer(RewardedFuncCall, false);
    ModelCompBase<AdmobModule>::Close();
}

void Admob_Interstitial_RewardedAd_Comp::Request() {
    admob::LogRequest("Admob_Interstitial_RewardedAd_Comp", adUnitId, state);
    if (adUnitId.empty()) {
        engine::Debug::LogError("Admob_Interstitial_RewardedAd_Comp No adUnitId");
        return;
    }
    // One load at a time: a second request during a load would bring a second ad competing for the
    // single record.
    if (state == AdvState::Loading) {
        engine::Debug::Log("Admob_Interstitial_RewardedAd_Comp Loading...");
        return;
    }
    // Marks the load before it starts, which closes the guard above and keeps a quick failure from
    // being overwritten.
    state = AdvState::Loading;
    auto self = admob::WeakSelf(this);
    mobileads::RewardedInterstitialAd::Load(
        adUnitId, mobileads::AdRequest::Builder().Build(),
        [self](std::shared_ptr<mobileads::RewardedInterstitialAd> loaded,
               const mobileads::LoadAdError* error) {
            auto c = self.lock();
            if (!c) {
                // With the component gone nobody would hold this ad, so it is destroyed on
                // arrival.
                if (loaded) loaded->Destroy();
                return;
            }
            // The error is copied into an optional, so the handler works with a value instead of
            // the SDK's pointer.
            std::optional<mobileads::LoadAdError> failure;
            if (error) failure = *error;
            c->HandleLoadCompleted(std::move(loaded), failure);
        });
}

// Runs on the SDK's thread. Success needs both no error and an ad; a null ad without an error
// counts as a failure with an empty message.
void Admob_Interstitial_RewardedAd_Comp::HandleLoadCompleted(
    std::shared_ptr<mobileads::RewardedInterstitialAd> loaded,
    const std::optional<mobileads::LoadAdError>& error) {
    auto self = admob::WeakSelf(this);
    if (error || !loaded) {
        std::string message = error ? error->GetMessage() : std::string();
        mobileads::MainThreadExecutor::ExecuteInUpdate([message] {
            engine::Debug::Log("RewardedInterstitialAd_RewardedAd load failed, error: " + message);
        });
        engine::Debug::Log("加载插屏奖励广告 错误:" + adUnitId);
        // NoLoad reopens the guard in Request, so a later Show can try again.
        state = AdvState::NoLoad;
        return;
    }
    {
        // The ad is recorded before the task that sets Loaded is queued, so the state does not
        // announce an ad that has yet to be stored.
        std::lock_guard lock(adMutex);
        rewardedInterstitialAd = loaded;
    }
    mobileads::MainThreadExecutor::ExecuteInUpdate([self] {
        auto c = self.lock();
        if (!c) return;
        engine::Debug::Log("加载插屏奖励广告 完成:" + c->adUnitId);
        c->state = AdvState::Loaded;
    });
    // The ad owns the handlers below; a weak reference avoids a cycle and still tells them which
    // ad raised the event.
    std::weak_ptr<mobileads::RewardedInterstitialAd> which = loaded;
    loaded->OnAdDidPresentFullScreenContent += [self] {
        if (auto c = self.lock()) c->HandleAdDidPresentFullScreenContent();
    };
    // A dismissal or failure clears the reference only while it still names this ad: a
    // newer one may have loaded while this one was on screen.
    loaded->OnAdDidDismissFullScreenContent += [self, which] {
        auto c = self.lock();
        if (!c) return;
        c->ForgetAd(which.lock().get());
        c->HandleAdDidDismissFullScreenContent();
    };
    loaded->OnAdFailedToPresentFullScreenContent += [self, which](const mobileads::AdError& e) {
        auto c = self.lock();
        if (!c) return;
        c->ForgetAd(which.lock().get());
        c->HandleAdFailedToPresentFullScreenContent(e);
    };
}

// Drops the reference without destroying the ad. If the record holds ad B when ad A is dismissed,
// the pointers differ and B stays.
void Admob_Interstitial_RewardedAd_Comp::ForgetAd(const mobileads::RewardedInterstitialAd* which) {
    std::lock_guard lock(adMutex);
    if (rewardedInterstitialAd.get() == which) rewardedInterstitialAd = nullptr;
}

void Admob_Interstitial_RewardedAd_Comp::Show(AdvRewardCall rewardefunc) {
    if (RewardedFuncCall) {
        // A showing is under way and keeps its caller; replacing it would leave that caller
        // without an answer. This caller hears false at once, as when nothing is ready.
        if (rewardefunc) rewardefunc(false);
        if (state == AdvState::NoLoad) Request();
        return;
    }
    // Stored before the ad is shown, because the reward and dismissal tasks look for the callback
    // in this slot.
    RewardedFuncCall = std::move(rewardefunc);
    std::shared_ptr<mobileads::RewardedInterstitialAd> ad;
    {
        std::lock_guard lock(adMutex);
        ad = rewardedInterstitialAd;
    }
    // Both are checked: state and pointer change at different moments, as a dismissal clears the
    // pointer on the SDK's thread while the state follows on the main loop.
    if (state == AdvState::Loaded && ad) {
        auto self = admob::WeakSelf(this);
        ad->Show([self](const mobileads::Reward& reward) {
            if (auto c = self.lock()) c->HandleUserEarnedReward(reward);
        });
        // The callback stays in the slot here; its answer comes with a later event, or from Hide
        // or Close.
        return;
    }
    // Nothing is ready, so the caller hears false before Show returns. The load started below
    // serves a later Show, not this one.
    Answer(RewardedFuncCall, false);
    if (state == AdvState::NoLoad) Request();
}

void Admob_Interstitial_RewardedAd_Comp::Hide() {
    std::shared_ptr<mobileads::RewardedInterstitialAd> held;
    {
        std::lock_guard lock(adMutex);
        held = std::move(rewardedInterstitialAd);
        rewardedInterstitialAd = nullptr;
    }
    if (held) held->Destroy();
    Answer(RewardedFuncCall, false);
    // Must precede Request, which would return early if the state were still Loading.
    state = AdvState::NoLoad;
    Request();
}

// The reward's contents are not used; earning it is enough for true. The answer empties the slot,
// so the dismissal that follows such a showing finds no one to tell false.
void Admob_Interstitial_RewardedAd_Comp::HandleUserEarnedReward(const mobileads::Reward&) {
    auto self = admob::WeakSelf(this);
    mobileads::MainThreadExecutor::ExecuteInUpdate([self] {
        auto c = self.lock();
        if (!c) return;
        Answer(c->RewardedFuncCall, true);
        // Loads the next ad after the answer, unless a Show made by the callback has already
        // started a load.
        c->Request();
    });
}

// From here the ad counts as used up: NoLoad keeps another Show from presenting it again and lets
// Request load the next one.
void Admob_Interstitial_RewardedAd_Comp::HandleAdDidPresentFullScreenContent() {
    auto self = admob::WeakSelf(this);
    mobileads::MainThreadExecutor::ExecuteInUpdate([self] {
        auto c = self.lock();
        if (!c) return;
        engine::Debug::Log("RewardedAd Rewarded Interstitial presented");
        c->state = AdvState::NoLoad;
    });
}

// Closed without a reward, the waiting caller hears false. No load starts here; in NoLoad the next
// Show requests one.
void Admob_Interstitial_RewardedAd_Comp::HandleAdDidDismissFullScreenContent() {
    auto self = admob::WeakSelf(this);
    mobileads::MainThreadExecutor::ExecuteInUpdate([self] {
        auto c = self.lock();
        if (!c) return;
        engine::Debug::Log("加载插屏奖励广告 OnAdDidDismissFullScreenContent 错误:" + c->adUnitId);
        // Still held: no reward came for this showing.
        Answer(c->RewardedFuncCall, false);
        c->state = AdvState::NoLoad;
    });
}

// The ad never reached the screen, so neither a reward nor a dismissal can be expected to answer
// the caller. As after a dismissal, the next ad is requested by a later Show.
void Admob_Interstitial_RewardedAd_Comp::HandleAdFailedToPresentFullScreenContent(
    const mobileads::AdError&) {
    auto self = admob::WeakSelf(this);
    mobileads::MainThreadExecutor::ExecuteInUpdate([self] {
        auto c = self.lock();
        if (!c) return;
        engine::Debug::Log("加载插屏奖励广告 OnAdFailedToPresentFullScreenContent 错误:" +
                           c->adUnitId);
        c->state = AdvState::NoLoad;
        // The caller is waiting for this showing; without this it would never hear back.
        Answer(c->RewardedFuncCall, false);
    });
}

} // namespace ormek
