/*
 * Passes the game's advertising requests on to the ormek advertising module, checking at each
 * request that the module exists and has reached its Start state. A rewarded request goes to the
 * rewarded video if that is loaded and to the rewarded interstitial otherwise, unless
 * RewardOverride answers it on the spot.
 */
#include "game/ads/Tuoluo_AdvMgr_Comp.h"

#include <string>

#include "engine/core/Debug.h"
#include "game/TuoluoModule.h"
#include "ormek/Modules/AdmobModule/AdmobModule.h"

namespace {

const char* StateName(ormek::AdvState state) {
    switch (state) {
    case ormek::AdvState::NoLoad:
        return "NoLoad";
    case ormek::AdvState::Loading:
        return "Loading";
    case ormek::AdvState::Playing:
        return "Playing";
    case ormek::AdvState::Loaded:
        return "Loaded";
    }
    // Covers a value without a case above; the log then shows an empty name.
    return "";
}

// The advertising module when it has started; a missing or still loading module shows nothing.
ormek::IAdv* RunningAdv(ormek::IAdv* adv) {
    // The module is looked up at each request, so one that appeared after Start still serves
    // although adv stayed null, and a stored adv is not used once the instance is gone.
    auto* admob = ormek::AdmobModule::InstanceOrNull();
    if (!admob || admob->State != ormek::ModelBaseState::Start) return nullptr;
    return adv ? adv : static_cast<ormek::IAdv*>(admob);
}

} // namespace

void Tuoluo_AdvMgr_Comp::Load(ormek::ModelBase* module, const ormek::Args&) {
    // The caller's arguments stop here; the base gets an empty list.
    ormek::ModelCompBase<TuoluoModule>::Load(module, {});
    ormek::ModelCompBase<>::LoadEnd();
}

void Tuoluo_AdvMgr_Comp::Start(const ormek::Args& args) {
    if (auto* admob = ormek::AdmobModule::InstanceOrNull()) adv = admob;
    ormek::ModelCompBase<TuoluoModule>::Start(args);
}

void Tuoluo_AdvMgr_Comp::UI_ShowSplash() {
    if (auto* a = RunningAdv(adv)) a->OpenAd_Show();
}

void Tuoluo_AdvMgr_Comp::UI_HideSplash() {
    if (auto* a = RunningAdv(adv)) a->OpenAd_Hide();
}

void Tuoluo_AdvMgr_Comp::UI_ShowBanner() {
    if (auto* a = RunningAdv(adv)) a->BannerAd_Show();
}

void Tuoluo_AdvMgr_Comp::UI_HideBanner() {
    if (auto* a = RunningAdv(adv)) a->BannerAd_Hide();
}

void Tuoluo_AdvMgr_Comp::UI_ShowIntersitial() {
    if (auto* a = RunningAdv(adv)) a->Intersitial_Show();
}

void Tuoluo_AdvMgr_Comp::UI_ShowRewardedVideo(std::function<void(bool)> baclcall) {
    // The override comes before the module check, so it works with no advertising module, and
    // baclcall runs before this method returns.
    if (RewardOverride) {
        bool ok = RewardOverride();
        if (baclcall) baclcall(ok);
        return;
    }
    ormek::IAdv* a = RunningAdv(adv);
    if (!a) {
        if (baclcall) baclcall(false);
        return;
    }
    ormek::AdvState video = a->Video_RewardedAd_State();
    engine::Debug::Log(std::string("Video_RewardedAd_State:") + StateName(video));
    // Any state but Loaded, Loading included, falls through to the interstitial, whose own state
    // is logged but not tested.
    if (video == ormek::AdvState::Loaded) {
        a->Video_RewardedAd_Show(std::move(baclcall));
        return;
    }
    engine::Debug::Log(std::string("Interstitial_RewardedAd_State:") +
                       StateName(a->Interstitial_RewardedAd_State()));
    a->Interstitial_RewardedAd_Show(std::move(baclcall));
}
