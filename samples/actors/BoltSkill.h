#pragma once
// The sample's skill: after its release time it fires one bolt at the target, then cools down.
// Bolts are bullets whose scene objects come from a pool and go back to it when the bolt ends,
// so firing makes no new objects once the pool is warm.
#include <memory>

#include "engine/core/Object.h"
#include "ormek/Modules/SkillModule/BulletBase.h"
#include "ormek/Modules/SkillModule/SkillBase.h"

namespace engine {
class GameObject;
}
namespace ormek {
class Module_GameObjectPool;
}

namespace sample {

class BoltSkill : public ormek::SkillBase {
public:
    static constexpr const char* kPool = "Bolt";

    engine::Ref<ormek::ActorBase> target;
    float damage = 10;
    std::shared_ptr<ormek::Module_GameObjectPool> pool; // where bolt objects come from
    int boltsFired = 0;

    engine::Routine ReleaseAnim() override;
};

class BoltBullet : public ormek::BulletBase<BoltSkill> {
public:
    BoltBullet(const std::shared_ptr<ormek::SkillBase>& skill, const ormek::Args& agr);

    float speed = 14; // units per second
    float damage = 0; // handed to the target's accept part
    engine::Ref<engine::GameObject> body;
    engine::Ref<ormek::ActorBase> target;

    // Takes an object from the pool and places it at the shooter.
    void Launch(const ormek::Args& _Agr) override;
    // Flies at the target; on reaching it hands itself to the target's accept part and ends.
    void Update(float time) override;
    // Gives the object back to the pool and leaves the skill.
    void Destroy() override;

private:
    bool ended_ = false;
};

} // namespace sample
