#pragma once
// The rewarded video. Show(rewardefunc) answers exactly once on the main loop: true when the
// reward was earned, false when it was not ready, closed without the reward or hidden.
#include <atomic>
#include <memory>
#include <string>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/AdmobModule/AdvState.h"
#include "ormek/Modules/AdmobModule/IAdv.h"

namespace mobileads {
class RewardedAd;
struct AdError;
struct LoadAdError;
struct Reward;
} // namespace mobileads

namespace ormek {

class AdmobModule;
extern template class ModelCompBase<AdmobModule>;

class Admob_Video_RewardedAd_Comp : public ModelCompBase<AdmobModule> {
public:
    std::string adUnitId;
    std::atomic<AdvState> state{AdvState::NoLoad};     // written by the SDK's thread too
    std::shared_ptr<mobileads::RewardedAd> rewardedAd; // main thread only
    AdvRewardCall RewardedFuncCall;                    // main thread only

    void Load(ModelBase* module, const Args& agr) override;
    void Start(const Args& agr) override;
    void Close() override;

    void Request();
    void Show(AdvRewardCall rewardefunc);
    void Hide();
    AdvState GetAdvState() const { return state.load(); }

    // SDK events (on the SDK's thread).
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const mobileads::LoadAdError& error);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const mobileads::AdError& error);
    void HandleUserEarnedReward(const mobileads::Reward& reward);
    void HandleRewardedAdClosed();
};

} // namespace ormek
