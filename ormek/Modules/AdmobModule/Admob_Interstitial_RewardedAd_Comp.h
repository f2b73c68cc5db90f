#pragma once
// The rewarded interstitial. Show(rewardefunc) answers exactly once on the main loop: true when
// the reward was earned, false when it was not ready, dismissed without the reward, failed to
// present or was hidden.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/AdmobModule/AdvState.h"
#include "ormek/Modules/AdmobModule/IAdv.h"

namespace mobileads {
class RewardedInterstitialAd;
struct AdError;
struct LoadAdError;
struct Reward;
} // namespace mobileads

namespace ormek {

class AdmobModule;
extern template class ModelCompBase<AdmobModule>;

class Admob_Interstitial_RewardedAd_Comp : public ModelCompBase<AdmobModule> {
public:
    std::string adUnitId;
    std::atomic<AdvState> state{AdvState::NoLoad}; // written by the SDK's thread too
    // Guarded by adMutex: the SDK's thread sets it on load and clears it on dismissal.
    std::shared_ptr<mobileads::RewardedInterstitialAd> rewardedInterstitialAd;
    AdvRewardCall RewardedFuncCall; // main thread only

    void Load(ModelBase* module, const Args& agr) override;
    void Start(const Args& agr) override;
    void Close() override;

    void Request();
    void Show(AdvRewardCall rewardefunc);
    void Hide();
    AdvState GetAdvState() const { return state.load(); }

    // SDK events and completions (on the SDK's thread).
    void HandleLoadCompleted(std::shared_ptr<mobileads::RewardedInterstitialAd> loaded,
                             const std::optional<mobileads::LoadAdError>& error);
    void HandleUserEarnedReward(const mobileads::Reward& reward);
    void HandleAdDidPresentFullScreenContent();
    void HandleAdDidDismissFullScreenContent();
    void HandleAdFailedToPresentFullScreenContent(const mobileads::AdError& error);

private:
    // Drops rewardedInterstitialAd when it is WHICH.
    void ForgetAd(const mobileads::RewardedInterstitialAd* which);
    mutable std::mutex adMutex;
};

} // namespace ormek
