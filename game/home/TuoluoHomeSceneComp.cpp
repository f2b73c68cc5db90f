/*
 * Sets up the home scene as a coroutine and takes its view down again on unload. LoadScene places
 * the arena, finds the stage, shows the home view, starts the sign-in if no record is installed,
 * and last sends the camera towards the stage. Process goes from 0 to 1 in both routines around
 * their one pause.
 */
#include "game/home/TuoluoHomeSceneComp.h"

#include "engine/tween/Tween.h"
#include "game/TuoluoModule.h"
#include "game/data/TuoluoDataComp.h"
#include "game/home/TuoluoHomeViewComp.h"
#include "game/login/TuoLou_LoginView_Comp.h"
#include "ormek/Module_ResourceComp.h"

void TuoluoHomeSceneComp::Load(ormek::ModelBase* module, const ormek::Args&) {
    ormek::Module_BaseSceneComp<TuoluoModule>::Load(module, {});
    ormek::ModelCompBase<>::LoadEnd();
}

engine::Routine TuoluoHomeSceneComp::LoadScene() {
    Process = 0;
    TuoluoModule* game = MyModule;
    scene = game->CreateObj("Asset", game->ScletcBattleScene());
    // The arena is only scenery here: its own camera and top parent are the battle's, and the
    // home scene brings its own stage and camera.
    if (auto* backdrop = scene.get()) {
        for (const char* battleOnly : {"Main Camera", "TuoLuoTran"})
            if (engine::Transform* t = backdrop->transform()->Find(battleOnly))
                t->gameObject()->SetActive(false);
    }
    co_yield nullptr;
    Process = 1;
    // The stage must be known before the home view is shown: its Show creates the tops and reads
    // the stage through TuoLuoTran().
    engine::GameObject* stage = engine::GameObject::Find("TuoLuoTran");
    tuoLuoTran = stage ? stage->transform() : nullptr;
    if (game->HomeViewComp) game->HomeViewComp->Show();
    if (!game->DataComp->IsLogin() && game->LoginView_Comp) {
        game->LoginView_Comp->Show();
        game->LoginView_Comp->AutoLoginCheck();
    }
    game->PlayMusic("bg01", 0.5f, true);
    camera = engine::GameObject::Find("Main Camera");
    // With the stage at (0, 0, 0), the camera ends after 2 seconds at (0, 0.25, 0.45), looking at
    // (0.05, 0.08, 0).
    if (camera && tuoLuoTran) {
        glm::vec3 at = tuoLuoTran->position();
        engine::Transform* cam = camera->transform();
        engine::Tweens::LookAt(cam, at + kLookOffset, kSwingSeconds);
        engine::Tweens::Move(cam, at + kCameraOffset, kSwingSeconds);
    }
}

engine::Routine TuoluoHomeSceneComp::UnloadScene() {
    Process = 0;
    co_yield nullptr;
    if (MyModule->HomeViewComp) MyModule->HomeViewComp->Hide();
    Process = 1;
}
