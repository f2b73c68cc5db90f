#pragma once
// A plain home scene: the player's record (a local one is made when none is installed), the
// top to take into battle (cycled among the owned ones) and a play button. It stands in for
// the home scene until the game has its own.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/data/TuoluoData.h"
#include "ormek/Modules/SceneModule/Module_BaseSceneComp.h"

class TuoluoModule;
extern template class ormek::ModelCompBase<TuoluoModule>;

class TuoluoPlainHomeSceneComp : public ormek::Module_BaseSceneComp<TuoluoModule> {
public:
    engine::Ref<engine::GameObject> view;
    engine::Ref<engine::GameObject> display; // the chosen top, spinning
    int ownedIndex = 0;                      // position in the record's HasTuoLuo

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    std::string GetSceneName() override { return "home"; }
    engine::Routine LoadScene() override;
    engine::Routine UnloadScene() override;

    // Makes sure a record is installed: the stored one, else a fresh local one.
    static void EnsurePlayerRecord(TuoluoModule& game);

    void PlayClick();
    void Step(int by);

private:
    void Redraw();
    void ShowTop(const TuoluoData& row);
    bool starting_ = false;
};
