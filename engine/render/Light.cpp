/*
 * Keeps a light listed in RenderRegistry while it is enabled, with registered_ pairing additions
 * and removals, and picks the scene's main light from that list.
 */
#include "engine/render/Light.h"

#include "engine/core/Prefab.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

Color RenderSettings::ambientLight = Color(0.36f, 0.40f, 0.48f, 1);

Light::~Light() {
    if (registered_) RenderRegistry::Remove(this);
}

Light* Light::main() {
    // The list runs in order of enabling, so a light that is disabled and enabled again goes
    // behind the others and may lose its place as main.
    for (Light* l : RenderRegistry::lights())
        if (l->type == LightType::Directional) return l;
    return nullptr;
}

void Light::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("lightType", type);
    ar.Field("color", color);
    ar.Field("intensity", intensity);
    ar.Field("shadows", shadows);
    ar.Field("shadowStrength", shadowStrength);
}

void Light::OnEnable() {
    if (!registered_) RenderRegistry::Add(this);
    registered_ = true;
}

void Light::OnDisable() {
    if (registered_) RenderRegistry::Remove(this);
    registered_ = false;
}

} // namespace engine
