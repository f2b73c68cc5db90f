#pragma once
// Keeps the battle camera at a fixed offset from the player's top while the battle runs: x
// and z follow the top, the height stays.
#include <glm/glm.hpp>

#include "ormek/ModelCompBase.h"

namespace engine {
class Transform;
}
class TuoluoModule;
extern template class ormek::ModelCompBase<TuoluoModule>;

class TuoLuo_CameraControl_Comp : public ormek::ModelCompBase<TuoluoModule> {
public:
    bool isFollowPlayer = false;
    glm::vec3 offectVec{0}; // x, z: offset from the top; y: the camera's height

    engine::Transform* cameraMain() const;

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    void OnisFollowPlayer();
    // Each physics step, through the game module.
    void FixedUpdate();
};
