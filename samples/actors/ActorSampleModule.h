#pragma once
// The actors sample (`tuoluo --sample actors`): two fighters made by the actor module from the
// fighter table, the archer firing pooled bolts at the dummy with F (its skill's cool-down on a
// bar), hit effects from the skill module's effect cache, hit points falling on every hit; and
// a car on the entity system, driven with the arrow keys, hopping with space, telling when it
// leaves and reaches the ground.
//
// Start it after ActorModule and SkillModule. Everything it shows comes from its own bundles:
// "Data" (tables) and "Prefab" (stage, bodies, bolt, car, HUD); its hit effect is effect 1 of
// the skill module (SkillModule's bundle "Effects/1").
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "ormek/ManagerContorBase.h"

namespace engine {
class GameObject;
}
namespace ormek {
class Module_GameObjectPool;
class EntityMovementComp;
class SkillDataBase;
} // namespace ormek

namespace sample {

class SampleFighter;
class SampleActorData;
class SampleHud;

class ActorSampleModule : public ormek::ManagerContorBase<ActorSampleModule> {
public:
    static constexpr int32_t kArcherId = 10001;
    static constexpr int32_t kDummyId = 10002;

    std::shared_ptr<ormek::Module_GameObjectPool> PoolComp;

    engine::Ref<SampleFighter> archer;
    engine::Ref<SampleFighter> dummy;
    engine::Ref<ormek::EntityMovementComp> car;
    engine::Ref<SampleHud> hud;

    using ormek::ManagerContorBase<ActorSampleModule>::Load;
    void Load(const ormek::Args& agr) override;
    // Builds the stage, registers the factories and makes the two fighters.
    void Start(const ormek::Args& agr) override;

    // The archer fires when its skill is ready; false otherwise.
    bool Fire();

    // The fighter table's row of ID, or nullptr.
    const SampleActorData* ActorData(int32_t Id);
    const ormek::SkillDataBase* SkillData(int32_t Id);
};

} // namespace sample
