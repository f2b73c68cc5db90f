#include "ormek/Modules/AdmobModule/Admob_Video_RewardedAd_Comp.h"

#include "engine/core/Debug.h"
#include "ormek/Modules/AdmobModule/AdmobCompSupport.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"
#include "sdk/mobileads/MainThreadExecutor.h"
#include "sdk/mobileads/RewardedAd.h"

namespace ormek {

namespace {
// The callback leaves its slot before it runs, so every showing is answered at most once even
// when the callback shows again.
void Answer(AdvRewardCall& slot, bool rewarded) {
    AdvRewardCall call = std::move(slot);
    slot = nullptr;
    if (call) call(rewarded);
}
} // namespace

void Admob_Video_RewardedAd_Comp::Load(ModelBase* module, const Args&) {
    ModelCompBase<AdmobModule>::Load(module, {});
    adUnitId = admob::UnitIdOf(MyModule, AdvType::Video_RewardedAd);
    state = AdvState::NoLoad;
    LoadEnd();
}

void Admob_Video_RewardedAd_Comp::Start(const Args& agr) {
    ModelCompBase<AdmobModule>::Start(agr);
    if (!adUnitId.empty()) Request();
}

void Admob_Video_RewardedAd_Comp::Close() {
    if (rewardedAd) rewardedAd->Destroy();
    rewardedAd = nullptr;
    Answer(RewardedFuncCall, false);
    ModelCompBase<AdmobModule>::Close();
}

void Admob_Video_RewardedAd_Comp::Request() {
    admob::LogRequest("Admob_Video_RewardedAd_Comp", adUnitId, state);
    if (adUnitId.empty()) {
        engine::Debug::LogError("Admob_Video_RewardedAd_Comp No adUnitId");
        return;
    }
    if (state == AdvState::Loading) {
        engine::Debug::Log("Admob_Video_RewardedAd_Comp Loading...");
        return;
    }
    rewardedAd = std::make_shared<mobileads::RewardedAd>(adUnitId);
    auto self = admob::WeakSelf(this);
    rewardedAd->OnAdLoaded += [self] {
        if (auto c = self.lock()) c->HandleRewardedAdLoaded();
    };
    // Without it a failed load would leave the video Loading for good.
    rewardedAd->OnAdFailedToLoad += [self](const mobileads::LoadAdError& error) {
        if (auto c = self.lock()) c->HandleRewardedAdFailedToLoad(error);
    };
    rewardedAd->OnAdOpening += [self] {
        if (auto c = self.lock()) c->HandleRewardedAdOpening();
    };
    rewardedAd->OnAdFailedToShow += [self](const mobileads::AdError& error) {
        if (auto c = self.lock()) c->HandleRewardedAdFailedToShow(error);
    };
    rewardedAd->OnUserEarnedReward += [self](const mobileads::Reward& reward) {
        if (auto c = self.lock()) c->HandleUserEarnedReward(reward);
    };
    rewardedAd->OnAdClosed += [self] {
        if (auto c = self.lock()) c->HandleRewardedAdClosed();
    };
    state = AdvState::Loading;
    rewardedAd->LoadAd(mobileads::AdRequest::Builder().Build());
}

void Admob_Video_RewardedAd_Comp::Show(AdvRewardCall rewardefunc) {
    if (RewardedFuncCall) {
        // A showing is under way and keeps its caller; replacing it would leave that caller
        // without an answer. This caller hears false at once, as when nothing is ready.
        if (rewardefunc) rewardefunc(false);
        if (state == AdvState::NoLoad) Request();
        return;
    }
    RewardedFuncCall = std::move(rewardefunc);
    if (state == AdvState::Loaded && rewardedAd) {
        rewardedAd->Show();
        return;
    }
    Answer(RewardedFuncCall, false);
    if (state == AdvState::NoLoad) Request();
}

void Admob_Video_RewardedAd_Comp::Hide() {
    if (rewardedAd) rewardedAd->Destroy();
    Answer(RewardedFuncCall, false);
    rewardedAd = nullptr;
    state = AdvState::NoLoad;
    Request();
}

void Admob_Video_RewardedAd_Comp::HandleRewardedAdLoaded() {
    engine::Debug::Log("Admob_Video_RewardedAd_Comp HandleRewardedAdLoaded");
    state = AdvState::Loaded;
}

void Admob_Video_RewardedAd_Comp::HandleRewardedAdFailedToLoad(
    const mobileads::LoadAdError& error) {
    engine::Debug::Log(
        "Admob_Video_RewardedAd_Comp HandleRewardedAdFailedToLoad event received with message:" +
        error.GetMessage());
    state = AdvState::NoLoad;
}

void Admob_Video_RewardedAd_Comp::HandleRewardedAdOpening() {
    engine::Debug::Log("Admob_Video_RewardedAd_Comp HandleRewardedAdOpening");
    state = AdvState::Playing;
}

void Admob_Video_RewardedAd_Comp::HandleRewardedAdFailedToShow(const mobileads::AdError& error) {
    engine::Debug::Log(
        "Admob_Video_RewardedAd_Comp HandleRewardedAdFailedToShow event received with message:" +
        error.GetMessage());
    state = AdvState::NoLoad;
    // The caller is waiting for this showing: it hears false on the main loop.
    auto self = admob::WeakSelf(this);
    mobileads::MainThreadExecutor::ExecuteInUpdate([self] {
        if (auto c = self.lock()) Answer(c->RewardedFuncCall, false);
    });
}

void Admob_Video_RewardedAd_Comp::HandleUserEarnedReward(const mobileads::Reward& reward) {
    auto self = admob::WeakSelf(this);
    mobileads::MainThreadExecutor::ExecuteInUpdate([self, reward] {
        auto c = self.lock();
        if (!c) return;
        engine::Debug::Log("Admob_Video_RewardedAd_Comp HandleUserEarnedReward received for " +
                           admob::DoubleText(reward.Amount) + " " + reward.Type);
        Answer(c->RewardedFuncCall, true);
        c->state = AdvState::NoLoad;
        c->Request();
    });
}

void Admob_Video_RewardedAd_Comp::HandleRewardedAdClosed() {
    engine::Debug::Log("Admob_Video_RewardedAd_Comp HandleRewardedAdClosed");
    state = AdvState::NoLoad;
    // The reward, when earned, was handed to the main loop before this close, so a callback
    // still held there means the video ended without it.
    auto self = admob::WeakSelf(this);
    mobileads::MainThreadExecutor::ExecuteInUpdate([self] {
        if (auto c = self.lock()) Answer(c->RewardedFuncCall, false);
    });
}

} // namespace ormek
