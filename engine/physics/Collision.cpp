/*
 * Reaches the other side's transform through its object; an empty reference gives null.
 */
#include "engine/physics/Collision.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

Transform* Collision::transform() const {
    GameObject* g = gameObject.get();
    return g ? g->transform() : nullptr;
}

} // namespace engine
