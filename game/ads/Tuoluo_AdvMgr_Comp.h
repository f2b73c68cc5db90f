#pragma once
// The game's door to the advertising module: which kind of rewarded advertisement to show,
// and the other requests passed on. Without an advertising module (or before it is ready) a
// rewarded request answers false and the others do nothing.
#include <functional>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/AdmobModule/IAdv.h"

class TuoluoModule;
extern template class ormek::ModelCompBase<TuoluoModule>;

class Tuoluo_AdvMgr_Comp : public ormek::ModelCompBase<TuoluoModule> {
public:
    // The advertising module; null while it is not running.
    ormek::IAdv* adv = nullptr;

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    void Start(const ormek::Args& args) override;

    void UI_ShowSplash();
    void UI_HideSplash();
    void UI_ShowBanner();
    void UI_HideBanner();
    void UI_ShowIntersitial();
    // BACLCALL gets true when the reward was earned, false otherwise.
    void UI_ShowRewardedVideo(std::function<void(bool)> baclcall);

    // Tests and the headless bot: answers rewarded requests at once with this value instead
    // of asking the advertising module.
    static inline std::function<bool()> RewardOverride;
};
