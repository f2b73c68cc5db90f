#pragma once
// The advertising module as the game sees it. A rewarded Show answers its callback with true
// when the reward was earned and false otherwise (not ready, ended without the reward, hidden),
// always on the main loop.
#include <functional>

#include "ormek/Modules/AdmobModule/AdvState.h"

namespace ormek {

// The result callback of a rewarded advertisement.
using AdvRewardCall = std::function<void(bool)>;

class IAdv {
public:
    virtual ~IAdv() = default;

    virtual void OpenAd_Show() = 0;
    virtual void OpenAd_Hide() = 0;
    virtual AdvState OpenAd_State() = 0;
    virtual void BannerAd_Show() = 0;
    virtual void BannerAd_Hide() = 0;
    virtual AdvState BannerAd_State() = 0;
    virtual void Intersitial_Show() = 0;
    virtual void Intersitial_Hide() = 0;
    virtual AdvState Intersitial_State() = 0;
    virtual void Video_RewardedAd_Show(AdvRewardCall backcall) = 0;
    virtual void Video_RewardedAd_Hide() = 0;
    virtual AdvState Video_RewardedAd_State() = 0;
    virtual void Interstitial_RewardedAd_Show(AdvRewardCall backcall) = 0;
    virtual void Interstitial_RewardedAd_Hide() = 0;
    virtual AdvState Interstitial_RewardedAd_State() = 0;
};

} // namespace ormek
