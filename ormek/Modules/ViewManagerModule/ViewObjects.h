#pragma once
// The few scene-object operations the views need: a template copied under a parent, and a
// layer set on a whole subtree. They stand in for the UI toolkit's object operations, which
// take their place once the toolkit is part of the framework.
#include <memory>

namespace engine {
class GameObject;
class Prefab;
class Transform;
} // namespace engine

namespace ormek::viewobjects {

// A copy of TEMPLATE under PARENT with local position 0, scale 1 and no rotation; nullptr
// (the engine logs why) when the template does not build.
engine::GameObject* CreateToParnt(const engine::Prefab& Template, engine::Transform* Parent);
// LAYER on TARGET and on all its descendants.
void SetLayer(engine::GameObject* Target, int layer);

} // namespace ormek::viewobjects
