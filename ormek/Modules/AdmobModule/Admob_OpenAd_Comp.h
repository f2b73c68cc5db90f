#pragma once
// The app-open advertisement: requested at start when configured, again on Show in NoLoad and
// on Hide; shown on Show when Loaded.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/AdmobModule/AdvState.h"

namespace mobileads {
class AppOpenAd;
struct AdError;
struct AdValue;
} // namespace mobileads

namespace ormek {

class AdmobModule;
extern template class ModelCompBase<AdmobModule>;

class Admob_OpenAd_Comp : public ModelCompBase<AdmobModule> {
public:
    std::string adUnitId;
    std::atomic<AdvState> state{AdvState::NoLoad}; // written by the SDK's thread too
    std::shared_ptr<mobileads::AppOpenAd> ad;      // guarded by adMutex (set by the SDK's thread)

    void Load(ModelBase* module, const Args& agr) override;
    void Start(const Args& agr) override;
    void Close() override;

    void Request();
    void Show();
    void Hide();
    AdvState GetAdvState() const { return state.load(); }

    // SDK events (on the SDK's thread).
    void HandleAdDidDismissFullScreenContent();
    void HandleAdFailedToPresentFullScreenContent(const mobileads::AdError& error);
    void HandleAdDidPresentFullScreenContent();
    void HandleAdDidRecordImpression();
    void HandleAdPaided(const mobileads::AdValue& value);

private:
    mutable std::mutex adMutex;
};

} // namespace ormek
