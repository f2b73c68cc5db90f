#pragma once
// The battle scene: places a random arena of the player's level, finds its spawn points,
// camera and the parent of the tops, and runs the opening (the player's top, then one
// opponent every half second, then the camera swings to the player and the battle starts).
// It decides when the battle is won or lost, rates it by duration and plays the short win or
// lose sequence before the battle view's result panel takes over.
#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "ormek/Modules/SceneModule/Module_BaseSceneComp.h"

class TuoluoModule;
class TuoLuoItem;
extern template class ormek::ModelCompBase<TuoluoModule>;

class TuoLuoBattleSceneComp : public ormek::Module_BaseSceneComp<TuoluoModule> {
public:
    std::vector<engine::Ref<engine::Transform>> list_vec;
    engine::Ref<engine::GameObject> scene;
    engine::Ref<engine::Transform> tuoluoTran;
    engine::Ref<engine::Camera> maincamera;
    std::vector<engine::Ref<TuoLuoItem>> enemystuoluo;
    engine::Ref<TuoLuoItem> playertuoluo;
    bool isBattle = false;
    bool isloodedadv = false;
    float battlestarttime = 0;
    float battleendtime = 0;

    // What the current (or last) battle was: for the result line of the headless bot.
    std::string arenaName;
    int levelAtStart = 0;
    int opponents = 0;
    int battleKills = 0; // kills the player made in this battle
    int result = 0;      // 0 running, 1 won, 2 lost

    const std::vector<engine::Ref<engine::Transform>>& Veclist() const { return list_vec; }
    bool IsBattle() const { return isBattle; }
    engine::Camera* MainCamera() const { return maincamera.get(); }
    TuoLuoItem* PlayerTuoLuo() const { return playertuoluo.get(); }

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    std::string GetSceneName() override { return "battle"; }
    engine::Routine LoadScene() override;
    engine::Routine UnloadScene() override;

    void StartGame();
    int getEnemyNum();
    engine::Routine initGame(int enemyNum);
    engine::Routine initPlayers(int enemyNum);
    void initSelfer(const glm::vec3& pos);
    // 0 the battle goes on, 1 won, 2 lost. The first result ends the battle; later calls
    // answer 0, so a battle has exactly one result.
    int ChecBattleEnd();
    int CalculateBattleStar();
    engine::Routine WinAnim();
    engine::Routine LoseAnim();

private:
    // The physics and steering a top of the battle gets.
    static void EquipTop(engine::GameObject* top);
};
