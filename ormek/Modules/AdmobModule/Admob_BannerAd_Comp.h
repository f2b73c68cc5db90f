#pragma once
// The top banner strip: every Show makes and loads a new banner view; Hide removes it from the
// screen and leaves the state alone.
#include <atomic>
#include <memory>
#include <string>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/AdmobModule/AdvState.h"

namespace mobileads {
class BannerView;
struct LoadAdError;
} // namespace mobileads

namespace ormek {

class AdmobModule;
extern template class ModelCompBase<AdmobModule>;

class Admob_BannerAd_Comp : public ModelCompBase<AdmobModule> {
public:
    std::string adUnitId;
    std::atomic<AdvState> state{AdvState::NoLoad};     // written by the SDK's thread too
    std::shared_ptr<mobileads::BannerView> bannerView; // main thread only

    void Load(ModelBase* module, const Args& agr) override;
    void Close() override;

    void Show();
    void Hide();
    AdvState GetAdvState() const { return state.load(); }

    // SDK events (on the SDK's thread).
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const mobileads::LoadAdError& error);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
};

} // namespace ormek
