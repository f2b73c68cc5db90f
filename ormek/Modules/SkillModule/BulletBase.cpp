/*
 * Links a bullet to its skill weakly, so Destroy does nothing once the skill is gone.
 */
#include "ormek/Modules/SkillModule/BulletBase.h"

#include "ormek/Modules/SkillModule/SkillBase.h"

namespace ormek {

BulletBase<void>::BulletBase(const std::shared_ptr<SkillBase>& _Skill, const Args&)
    : Skill(_Skill) {}

void BulletBase<void>::Destroy() {
    if (auto skill = Skill.lock()) skill->RemoveBullet(this);
}

} // namespace ormek
