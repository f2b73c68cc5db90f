/*
 * Follows the player's top in two stages. OnisFollowPlayer measures the offset between camera and
 * top and switches following on, and FixedUpdate then applies that offset at each step of a
 * running battle. The camera must already stand where it should stay relative to the top when the
 * offset is taken.
 */
#include "game/battle/TuoLuo_CameraControl_Comp.h"

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/TuoluoModule.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/battle/TuoLuoItem.h"

engine::Transform* TuoLuo_CameraControl_Comp::cameraMain() const {
    if (!MyModule || !MyModule->BattleSceneComp) return nullptr;
    engine::Camera* camera = MyModule->BattleSceneComp->MainCamera();
    return camera ? camera->transform() : nullptr;
}

void TuoLuo_CameraControl_Comp::Load(ormek::ModelBase* module, const ormek::Args&) {
    ormek::ModelCompBase<TuoluoModule>::Load(module, {});
    isFollowPlayer = false;
    ormek::ModelCompBase<>::LoadEnd();
}

void TuoLuo_CameraControl_Comp::OnisFollowPlayer() {
    isFollowPlayer = true;
    engine::Transform* camera = cameraMain();
    TuoLuoItem* player =
        MyModule && MyModule->BattleSceneComp ? MyModule->BattleSceneComp->PlayerTuoLuo() : nullptr;
    if (!camera || !player) return;
    glm::vec3 c = camera->position(), p = player->transform()->position();
    // Camera (2, 3, 5) and top (1, 0, 4) store (1, 3, 1); when the top reaches x 4 and z 6, the
    // camera goes to (5, 3, 7). The top's own height is left out, so a bounce or fall does not
    // move the view up or down.
    offectVec = {c.x - p.x, c.y, c.z - p.z};
}

void TuoLuo_CameraControl_Comp::FixedUpdate() {
    if (!isFollowPlayer || !MyModule || !MyModule->IsBattle()) return;
    engine::Transform* camera = cameraMain();
    TuoLuoItem* player = MyModule->BattleSceneComp->PlayerTuoLuo();
    if (!camera || !player) return;
    glm::vec3 p = player->transform()->position();
    // A move of duration zero: the camera jumps there.
    camera->SetPosition({p.x + offectVec.x, offectVec.y, p.z + offectVec.z});
}
