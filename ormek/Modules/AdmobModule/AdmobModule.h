#pragma once
// Advertisements of the mobile ads SDK, one component per kind. Started with one argument, the
// ad-unit ids (AdvUnitIds); a kind without an id stays idle and only logs when asked to show.
//
//   auto* adv = static_cast<ormek::IAdv*>(ormek::AdmobModule::Instance());
//   if (adv->Video_RewardedAd_State() == ormek::AdvState::Loaded)
//       adv->Video_RewardedAd_Show([](bool rewarded) { ... }); // on the main loop, once
//
// The SDK raises its events on a thread of its own; everything that reaches the game is moved
// to the main loop first. The IAdv operations are for the main thread.
#include <memory>

#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/AdmobModule/Admob_BannerAd_Comp.h"
#include "ormek/Modules/AdmobModule/Admob_InterstitialAd_Comp.h"
#include "ormek/Modules/AdmobModule/Admob_Interstitial_RewardedAd_Comp.h"
#include "ormek/Modules/AdmobModule/Admob_OpenAd_Comp.h"
#include "ormek/Modules/AdmobModule/Admob_Video_RewardedAd_Comp.h"
#include "ormek/Modules/AdmobModule/AdvState.h"
#include "ormek/Modules/AdmobModule/AdvType.h"
#include "ormek/Modules/AdmobModule/IAdv.h"

namespace ormek {

class AdmobModule : public ManagerContorBase<AdmobModule>, public IAdv {
public:
    AdvUnitIds advs;
    std::shared_ptr<Admob_OpenAd_Comp> OpenAd_Comp;
    std::shared_ptr<Admob_BannerAd_Comp> BannerAd_Comp;
    std::shared_ptr<Admob_InterstitialAd_Comp> InterstitialAd_Comp;
    std::shared_ptr<Admob_Video_RewardedAd_Comp> Video_RewardedAd_Comp;
    std::shared_ptr<Admob_Interstitial_RewardedAd_Comp> Interstitial_RewardedAd_Comp;

    using ManagerContorBase<AdmobModule>::Load;
    // AGRS holds exactly one AdvUnitIds. Adds the five components, initialises the SDK and
    // loads them when its initialisation completes.
    void Load(const Args& agrs) override;

    void OpenAd_Show() override;
    void OpenAd_Hide() override;
    AdvState OpenAd_State() override;
    void BannerAd_Show() override;
    void BannerAd_Hide() override;
    AdvState BannerAd_State() override;
    void Intersitial_Show() override;
    void Intersitial_Hide() override;
    AdvState Intersitial_State() override;
    void Video_RewardedAd_Show(AdvRewardCall backcall) override;
    void Video_RewardedAd_Hide() override;
    AdvState Video_RewardedAd_State() override;
    void Interstitial_RewardedAd_Show(AdvRewardCall backcall) override;
    void Interstitial_RewardedAd_Hide() override;
    AdvState Interstitial_RewardedAd_State() override;
};

} // namespace ormek
