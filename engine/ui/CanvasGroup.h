#pragma once
// CanvasGroup: settings shared by a subtree of UI: its opacity, whether its controls take
// input, whether it can be hit by the pointer at all.
#include "engine/core/Component.h"
#include "engine/ui/RaycastFilter.h"

namespace engine {

class GameObject;

class CanvasGroup : public Behaviour, public ICanvasRaycastFilter {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Groups above this one no longer count for the subtree.
    bool ignoreParentGroups = false;

    // Product of the alphas of the enabled groups on OBJECT and above it.
    static float GetEffectiveAlpha(const GameObject* object);
    // False when an enabled group on OBJECT or above disables interaction.
    static bool AllowsInteraction(const GameObject* object);
    // False when an enabled group on OBJECT or above stops raycasts.
    static bool AllowsRaycasts(const GameObject* object);

    bool IsRaycastLocationValid(glm::vec2, const Camera*) const override { return blocksRaycasts; }
    void Serialize(PrefabArchive& archive) override;
};

} // namespace engine
