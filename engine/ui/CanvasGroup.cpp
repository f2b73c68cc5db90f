/*
 * Combines the settings of nested groups by walking from an object up through its parents. The
 * three queries share ForEachGroup and differ only in their callback, which returns false to end
 * the walk early.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/ui/ComponentScan.h"

namespace engine {

namespace {
// Calls FN for each enabled group from OBJECT upwards until a group ignores its parents.
template <class F> void ForEachGroup(const GameObject* object, F&& fn) {
    for (const GameObject* g = object; g; g = g->parent()) {
        bool stop = false;
        for (auto* group : ui_detail::Components<CanvasGroup>(g)) {
            // A disabled group is passed over entirely, its ignoreParentGroups included.
            if (!group->enabled()) continue;
            if (!fn(*group)) return;
            stop = stop || group->ignoreParentGroups;
        }
        // Checked after the whole object, so other groups beside the ignoring one still count.
        if (stop) return;
    }
}
} // namespace

float CanvasGroup::GetEffectiveAlpha(const GameObject* object) {
    float a = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        // Alpha 0.5 inside a group of 0.4 gives 0.2.
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject* object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        if (!g.interactable) allowed = false;
        // One refusal settles the answer, so the walk ends there.
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        if (!g.blocksRaycasts) allowed = false;
        return allowed;
    });
    return allowed;
}

void CanvasGroup::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("alpha", alpha);
    ar.Field("interactable", interactable);
    ar.Field("blocksRaycasts", blocksRaycasts);
    ar.Field("ignoreParentGroups", ignoreParentGroups);
}

} // namespace engine
