/*
 * Starts the mobile ads SDK and forwards each advertisement operation to the component of its
 * kind. Load checks its argument, stores the ids, adds the components and only then initialises
 * the SDK; the components load later, once the SDK has answered and the main loop has run the
 * queued task. Until Load has added them the component pointers are null, so every operation tests
 * its pointer first and falls back to a log line, NoLoad or a false answer.
 */
#include "ormek/Modules/AdmobModule/AdmobModule.h"

#include "engine/core/Debug.h"
#include "sdk/mobileads/MainThreadExecutor.h"
#include "sdk/mobileads/MobileAds.h"

namespace ormek {

// The one instantiation matching the extern template declarations in the component headers. It
// stands here because AdmobModule is a complete type at this point.
template class ModelCompBase<AdmobModule>;

namespace {
// For "OpenAd_Show" the line reads "AdmobModule OpenAd_Show: the module has not loaded its
// components".
void LogNotLoaded(const char* operation) {
    engine::Debug::LogWarning(std::string("AdmobModule ") + operation +
                              ": the module has not loaded its components");
}
// Rewarded callers always hear back, also from a module that never loaded.
void AnswerNotLoaded(const char* operation, const AdvRewardCall& backcall) {
    LogNotLoaded(operation);
    if (backcall) backcall(false);
}
} // namespace

void AdmobModule::Load(const Args& agrs) {
    // The type must be exactly AdvUnitIds, or the any_cast below would throw. A refused start
    // leaves the component pointers as they were and does not touch the SDK.
    if (agrs.size() != 1 || agrs[0].type() != typeid(AdvUnitIds)) {
        engine::Debug::LogError("AdmobModule 启动参数错误，请检查代码");
        return;
    }
    // Stored before any component loads, because the components look up their ids in advs while
    // loading.
    advs = std::any_cast<AdvUnitIds>(agrs[0]);
    OpenAd_Comp = AddComp<Admob_OpenAd_Comp>();
    BannerAd_Comp = AddComp<Admob_BannerAd_Comp>();
    InterstitialAd_Comp = AddComp<Admob_InterstitialAd_Comp>();
    Video_RewardedAd_Comp = AddComp<Admob_Video_RewardedAd_Comp>();
    Interstitial_RewardedAd_Comp = AddComp<Admob_Interstitial_RewardedAd_Comp>();
    // The SDK answers on its own thread; the components load on the main loop like any other.
    std::weak_ptr<ModelBase> self = weak_from_this();
    // The callback outlives this call, so it holds a copy of the arguments and only a weak
    // reference to the module, which it must not keep alive.
    mobileads::MobileAds::Initialize([self, agrs](const mobileads::InitializationStatus&) {
        // The task names ModelBase::Load explicitly: a virtual call would come back to this
        // override, add the components a second time and initialise the SDK again.
        mobileads::MainThreadExecutor::ExecuteInUpdate([self, agrs] {
            // A module closed meanwhile has dropped its components and stays closed.
            if (auto module = self.lock(); module && !module->MyComps.empty())
                module->ModelBase::Load(agrs);
        });
    });
}

void AdmobModule::OpenAd_Show() {
    if (OpenAd_Comp)
        OpenAd_Comp->Show();
    else
        LogNotLoaded("OpenAd_Show");
}
void AdmobModule::OpenAd_Hide() {
    if (OpenAd_Comp)
        OpenAd_Comp->Hide();
    else
        LogNotLoaded("OpenAd_Hide");
}
// Without a component the state queries answer NoLoad and log nothing.
AdvState AdmobModule::OpenAd_State() {
    return OpenAd_Comp ? OpenAd_Comp->GetAdvState() : AdvState::NoLoad;
}
void AdmobModule::BannerAd_Show() {
    if (BannerAd_Comp)
        BannerAd_Comp->Show();
    else
        LogNotLoaded("BannerAd_Show");
}
void AdmobModule::BannerAd_Hide() {
    if (BannerAd_Comp)
        BannerAd_Comp->Hide();
    else
        LogNotLoaded("BannerAd_Hide");
}
AdvState AdmobModule::BannerAd_State() {
    return BannerAd_Comp ? BannerAd_Comp->GetAdvState() : AdvState::NoLoad;
}
void AdmobModule::Intersitial_Show() {
    if (InterstitialAd_Comp)
        InterstitialAd_Comp->Show();
    else
        LogNotLoaded("Intersitial_Show");
}
void AdmobModule::Intersitial_Hide() {
    if (InterstitialAd_Comp)
        InterstitialAd_Comp->Hide();
    else
        LogNotLoaded("Intersitial_Hide");
}
AdvState AdmobModule::Intersitial_State() {
    return InterstitialAd_Comp ? InterstitialAd_Comp->GetAdvState() : AdvState::NoLoad;
}
// The callback is moved into the component, which then owes the answer; without a component it is
// answered false here, before this call returns.
void AdmobModule::Video_RewardedAd_Show(AdvRewardCall backcall) {
    if (Video_RewardedAd_Comp)
        Video_RewardedAd_Comp->Show(std::move(backcall));
    else
        AnswerNotLoaded("Video_RewardedAd_Show", backcall);
}
void AdmobModule::Video_RewardedAd_Hide() {
    if (Video_RewardedAd_Comp)
        Video_RewardedAd_Comp->Hide();
    else
        LogNotLoaded("Video_RewardedAd_Hide");
}
AdvState AdmobModule::Video_RewardedAd_State() {
    return Video_RewardedAd_Comp ? Video_RewardedAd_Comp->GetAdvState() : AdvState::NoLoad;
}
void AdmobModule::Interstitial_RewardedAd_Show(AdvRewardCall backcall) {
    if (Interstitial_RewardedAd_Comp)
        Interstitial_RewardedAd_Comp->Show(std::move(backcall));
    else
        AnswerNotLoaded("Interstitial_RewardedAd_Show", backcall);
}
void AdmobModule::Interstitial_RewardedAd_Hide() {
    if (Interstitial_RewardedAd_Comp)
        Interstitial_RewardedAd_Comp->Hide();
    else
        LogNotLoaded("Interstitial_RewardedAd_Hide");
}
AdvState AdmobModule::Interstitial_RewardedAd_State() {
    return Interstitial_RewardedAd_Comp ? Interstitial_RewardedAd_Comp->GetAdvState()
                                        : AdvState::NoLoad;
}

} // namespace ormek
