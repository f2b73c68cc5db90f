#pragma once
// The game itself as one module: it builds the game's components, opens the home scene two
// seconds after it starts, switches between the home and battle scenes, picks the arena for
// the player's level, turns a top's star value into a colour tier, decides whether a death
// ends the battle, and passes each physics step on to the battle camera.
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "ormek/IFixedUpdateMode.h"
#include "ormek/ManagerContorBase.h"

class Tuoluo_AdvMgr_Comp;
class TuoluoDataComp;
class TuoLuoBattleSceneComp;
class TuoLuo_BattleView_Comp;
class TuoLuo_CameraControl_Comp;
class TuoLuoSceneChanageViewComp;
class TuoluoPlainHomeSceneComp;
class TuoLuo_Firebase_Comp;
class TuoluoHomeSceneComp;
class TuoluoHomeViewComp;
class TuoLou_LoginView_Comp;
class Tuoluo_UserView_Comp;
class TuoLou_RankingView_Comp;
namespace ormek {
class ISceneLoadCompBase;
}

class TuoluoModule : public ormek::ManagerContorBase<TuoluoModule>, public ormek::IFixedUpdateMode {
public:
    // Fields in the order of the game's design; each holds the component made in Load.
    std::shared_ptr<Tuoluo_AdvMgr_Comp> AdvMgr_Comp;
    std::shared_ptr<TuoLuo_Firebase_Comp> Firebase_Comp;
    std::shared_ptr<TuoluoDataComp> DataComp;
    std::shared_ptr<TuoluoHomeSceneComp> HomeSceneComp;
    std::shared_ptr<TuoluoHomeViewComp> HomeViewComp;
    std::shared_ptr<TuoLou_LoginView_Comp> LoginView_Comp;
    std::shared_ptr<TuoLuoBattleSceneComp> BattleSceneComp;
    std::shared_ptr<TuoLuo_BattleView_Comp> BattleView_Comp;
    std::shared_ptr<TuoLuo_CameraControl_Comp> CameraControl_Comp;
    std::shared_ptr<TuoLuoSceneChanageViewComp> SceneChanageViewComp;
    std::shared_ptr<Tuoluo_UserView_Comp> UserView_Comp;
    // The ranking list, opened from the home view.
    std::shared_ptr<TuoLou_RankingView_Comp> RankingView_Comp;

    // A plain home scene with a play button, used while the game has no home scene of its own.
    std::shared_ptr<TuoluoPlainHomeSceneComp> PlainHomeSceneComp;

    using ormek::ManagerContorBase<TuoluoModule>::Load;
    void Load(const ormek::Args& args) override;
    void Start(const ormek::Args& args) override;
    void FixedUpdate() override;

    void GoHome();
    void StartButtle();
    // One of the arenas the player's level has unlocked, at random.
    std::string ScletcBattleScene();
    std::string SwitchColorString(float star);
    std::string SwitchColorString(float star, const std::string& msg);
    engine::Color SwitchColor(float star);
    // After every death: 1 starts the win routine, 2 the lose routine (once per battle).
    void ChecBattleEnd();
    // While held, ChecBattleEnd waits: a blast that kills several tops judges the end once,
    // after all of them have died.
    void HoldBattleEnd(bool hold);
    bool IsBattle() const;
    // Index (in TuoluoDatas) of the top the player takes into battle.
    int GotowarIndex() const;
    // Sets the top the next battle uses (the home view's current index).
    void SetGotowarIndex(int index) { gotowarIndex_ = index; }

    // The home scene GoHome opens.
    std::shared_ptr<ormek::ISceneLoadCompBase> HomeScene() const;

    // Seconds from the start of the module to the first home scene.
    static constexpr float kGoHomeDelay = 2;

private:
    int gotowarIndex_ = 0;
    bool holdBattleEnd_ = false;
};
