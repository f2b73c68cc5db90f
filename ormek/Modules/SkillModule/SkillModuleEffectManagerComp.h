#pragma once
// Effect templates by effect id, loaded on first use from the bundle "Effects/<id>" (asset
// "<id>") and kept for the module's life. A template that cannot be loaded is not kept, so a
// later call tries again (after a hot update, say).
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "ormek/ModelCompBase.h"

namespace engine {
class GameObject;
class Prefab;
class Transform;
} // namespace engine

namespace ormek {

class SkillModule;

class SkillModuleEffectManagerComp : public ModelCompBase<SkillModule> {
public:
    std::unordered_map<int32_t, std::shared_ptr<engine::Prefab>> Effects;

    void Load(ModelBase* module, const Args& agr) override;
    // A copy of effect EFFECTID under PARENT (local position zero, scale one, no rotation), or
    // at the scene root without one; nullptr, with the error "特效加载失败 = " + the id, when
    // the template cannot be loaded.
    engine::GameObject* CreateEffect(int32_t EffectId, engine::Transform* Parent);
};

} // namespace ormek
