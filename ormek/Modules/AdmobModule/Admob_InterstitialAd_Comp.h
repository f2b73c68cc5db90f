#pragma once
// The plain interstitial: requested at start when configured; a closed one is destroyed and the
// next is requested at once.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/AdmobModule/AdvState.h"

namespace mobileads {
class InterstitialAd;
struct LoadAdError;
} // namespace mobileads

namespace ormek {

class AdmobModule;
extern template class ModelCompBase<AdmobModule>;

class Admob_InterstitialAd_Comp : public ModelCompBase<AdmobModule> {
public:
    std::string adUnitId;
    std::atomic<AdvState> state{AdvState::NoLoad}; // written by the SDK's thread too
    // Guarded by interstitialMutex: the close handler replaces it on the SDK's thread.
    std::shared_ptr<mobileads::InterstitialAd> interstitial;

    void Load(ModelBase* module, const Args& agr) override;
    void Start(const Args& agr) override;
    void Close() override;

    void Request();
    void Show();
    void Hide();
    AdvState GetAdvState() const { return state.load(); }

    // SDK events (on the SDK's thread).
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const mobileads::LoadAdError& error);
    void HandleOnAdOpened();
    void HandleOnAdClosed();

private:
    mutable std::recursive_mutex interstitialMutex;
};

} // namespace ormek
