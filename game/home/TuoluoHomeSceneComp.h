#pragma once
// The scene component of the engine scene "home": an arena of the player's level as the
// backdrop, the stage the tops are shown on, the camera's swing to it, the home view, and the
// sign-in when no record is installed yet.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "ormek/Modules/SceneModule/Module_BaseSceneComp.h"

class TuoluoModule;
extern template class ormek::ModelCompBase<TuoluoModule>;

class TuoluoHomeSceneComp : public ormek::Module_BaseSceneComp<TuoluoModule> {
public:
    engine::Ref<engine::GameObject> scene;  // the arena backdrop
    engine::Ref<engine::GameObject> camera; // "Main Camera"
    engine::Ref<engine::Transform> tuoLuoTran;

    engine::Transform* TuoLuoTran() const { return tuoLuoTran.get(); }

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    std::string GetSceneName() override { return "home"; }
    engine::Routine LoadScene() override;
    engine::Routine UnloadScene() override;

    // Where the camera ends its swing, relative to the stage.
    static constexpr glm::vec3 kLookOffset{0.05f, 0.08f, 0};
    static constexpr glm::vec3 kCameraOffset{0, 0.25f, 0.45f};
    static constexpr float kSwingSeconds = 2;
};
