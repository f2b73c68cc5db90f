#include "game/ads/Tuoluo_AdvMgr_Comp.h"

#include "engine/core/Debug.h"
#include "game/TuoluoModule.h"

void Tuoluo_AdvMgr_Comp::Load(ormek::ModelBase* module, const ormek::Args&) {
    ormek::ModelCompBase<TuoluoModule>::Load(module, {});
    ormek::ModelCompBase<>::LoadEnd();
}

void Tuoluo_AdvMgr_Comp::Start(const ormek::Args& args) {
    ormek::ModelCompBase<TuoluoModule>::Start(args);
}

// The advertising module is not part of this build yet: nothing to show.
void Tuoluo_AdvMgr_Comp::UI_ShowSplash() {}
void Tuoluo_AdvMgr_Comp::UI_HideSplash() {}
void Tuoluo_AdvMgr_Comp::UI_ShowBanner() {}
void Tuoluo_AdvMgr_Comp::UI_HideBanner() {}
void Tuoluo_AdvMgr_Comp::UI_ShowIntersitial() {}

void Tuoluo_AdvMgr_Comp::UI_ShowRewardedVideo(std::function<void(bool)> baclcall) {
    if (RewardOverride) {
        bool ok = RewardOverride();
        if (baclcall) baclcall(ok);
        return;
    }
    if (baclcall) baclcall(false);
}
