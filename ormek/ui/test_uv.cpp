#include "ormek/ui/test_uv.h"

#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

namespace ormek {

void test_uv::Start() {
    offset_ = glm::vec2(0);
}

void test_uv::Update() {
    // Grows by the physics step each frame, whatever the frame time.
    offset_ += glm::vec2(xspeed, yspeed) * engine::Time::fixedDeltaTime();
    if (auto* renderer = GetComponent<engine::MeshRenderer>())
        renderer->material().textureOffset = offset_;
}

void test_uv::Serialize(engine::PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("xspeed", xspeed);
    ar.Field("yspeed", yspeed);
}

} // namespace ormek
