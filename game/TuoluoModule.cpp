/*
 * Builds the game's components in Load, then in Start sets the timer for the first home scene and
 * hands the scene module its transition component. Scene switches go through ormek::SceneModule,
 * which receives the component of the target scene; without an instance the request is dropped.
 * Star values become words, tags and colours by way of battlerules. The outcome of a battle is
 * asked of BattleSceneComp and played as a coroutine.
 */
#include "game/TuoluoModule.h"

#include "engine/core/Debug.h"
#include "game/TuoluoRandom.h"
#include "game/ads/Tuoluo_AdvMgr_Comp.h"
#include "game/battle/BattleRules.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/battle/TuoLuo_CameraControl_Comp.h"
#include "game/data/TuoluoDataComp.h"
#include "game/home/TuoluoHomeSceneComp.h"
#include "game/home/TuoluoHomeViewComp.h"
#include "game/login/TuoLou_LoginView_Comp.h"
#include "game/login/TuoLuo_Firebase_Comp.h"
#include "game/plainhome/TuoluoPlainHomeSceneComp.h"
#include "game/profile/TuoLou_RankingView_Comp.h"
#include "game/profile/Tuoluo_UserView_Comp.h"
#include "game/view/TuoLuoSceneChanageViewComp.h"
#include "game/view/TuoLuo_BattleView_Comp.h"
#include "ormek/Module_CoroutineComp.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Module_SoundComp.h"
#include "ormek/Module_TimerComp.h"
#include "ormek/Modules/SceneModule/SceneModule.h"

// Matches the extern template declaration in headers such as Tuoluo_AdvMgr_Comp.h, which rely on
// one translation unit to instantiate the class.
template class ormek::ModelCompBase<TuoluoModule>;

void TuoluoModule::Load(const ormek::Args& args) {
    ResourceComp = AddComp<ormek::Module_ResourceComp>();
    TimerComp = AddComp<ormek::Module_TimerComp>();
    CoroutineComp = AddComp<ormek::Module_CoroutineComp>();
    AdvMgr_Comp = AddComp<Tuoluo_AdvMgr_Comp>();
    Firebase_Comp = AddComp<TuoLuo_Firebase_Comp>();
    SceneChanageViewComp = AddComp<TuoLuoSceneChanageViewComp>();
    SoundComp = AddComp<ormek::Module_SoundComp>();
    DataComp = AddComp<TuoluoDataComp>();
    HomeSceneComp = AddComp<TuoluoHomeSceneComp>();
    HomeViewComp = AddComp<TuoluoHomeViewComp>();
    LoginView_Comp = AddComp<TuoLou_LoginView_Comp>();
    UserView_Comp = AddComp<Tuoluo_UserView_Comp>();
    RankingView_Comp = AddComp<TuoLou_RankingView_Comp>();
    BattleSceneComp = AddComp<TuoLuoBattleSceneComp>();
    BattleView_Comp = AddComp<TuoLuo_BattleView_Comp>();
    CameraControl_Comp = AddComp<TuoLuo_CameraControl_Comp>();
    // Stands in for the home scene until the game has its own.
    PlainHomeSceneComp = AddComp<TuoluoPlainHomeSceneComp>();
    // The base Load runs last, when the component fields have been assigned.
    ormek::ManagerContorBase<TuoluoModule>::Load(args);
}

void TuoluoModule::Start(const ormek::Args& args) {
    ormek::ManagerContorBase<TuoluoModule>::Start(args);
    VP(kGoHomeDelay, [this] { GoHome(); });
    LoadBundle("Scenes");
    // SceneChanageViewComp is assigned in Load, so Start must not run before it.
    if (auto* scenes = ormek::SceneModule::Instance())
        scenes->SetSceneCheduler(SceneChanageViewComp);
}

// The check lets a physics step pass that comes while no camera component is set.
void TuoluoModule::FixedUpdate() {
    if (CameraControl_Comp) CameraControl_Comp->FixedUpdate();
}

// The plain scene is returned only when HomeSceneComp is null.
std::shared_ptr<ormek::ISceneLoadCompBase> TuoluoModule::HomeScene() const {
    if (HomeSceneComp) return HomeSceneComp;
    return PlainHomeSceneComp;
}

void TuoluoModule::GoHome() {
    if (auto* scenes = ormek::SceneModule::Instance()) scenes->ChangeScene(HomeScene());
}

void TuoluoModule::StartButtle() {
    if (auto* scenes = ormek::SceneModule::Instance()) scenes->ChangeScene(BattleSceneComp);
}

// Without player data the level counts as 0, which offers Scene1 alone. Range leaves out its upper
// bound, so size() reaches every entry: level 4 has two candidates and Range(0, 2) gives 0 or 1.
// The candidate lists are never empty, which keeps the index valid.
std::string TuoluoModule::ScletcBattleScene() {
    int level = DataComp ? DataComp->PlayerData().Level : 0;
    const auto& candidates = battlerules::ArenaCandidates(level);
    return candidates[size_t(TuoluoRandom::Range(0, int(candidates.size())))];
}

std::string TuoluoModule::SwitchColorString(float star) {
    return battlerules::TierWord(battlerules::StarTier(star));
}

// TierTag supplies the opening tag and the closing one is added here. A star of 0.5 falls in tier
// 2, so the text is wrapped in the FF00FF colour.
std::string TuoluoModule::SwitchColorString(float star, const std::string& msg) {
    return std::string(battlerules::TierTag(battlerules::StarTier(star))) + msg + "</color>";
}

engine::Color TuoluoModule::SwitchColor(float star) {
    return battlerules::TierColor(battlerules::StarTier(star));
}

void TuoluoModule::HoldBattleEnd(bool hold) {
    holdBattleEnd_ = hold;
}

// A call made during a hold is dropped, not remembered, so whoever releases the hold must call
// this again, as Item_Bomb::Trigger does.
void TuoluoModule::ChecBattleEnd() {
    if (holdBattleEnd_ || !BattleSceneComp) return;
    switch (BattleSceneComp->ChecBattleEnd()) {
    case 1: {
        engine::Routine win = BattleSceneComp->WinAnim();
        StartCoroutine(std::move(win));
        break;
    }
    case 2: {
        engine::Routine lose = BattleSceneComp->LoseAnim();
        StartCoroutine(std::move(lose));
        break;
    }
    default:
        break;
    }
}

bool TuoluoModule::IsBattle() const {
    return BattleSceneComp && BattleSceneComp->IsBattle();
}

int TuoluoModule::GotowarIndex() const {
    return gotowarIndex_;
}
