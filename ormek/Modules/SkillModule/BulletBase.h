#pragma once
// A bullet fired by a skill. The skill keeps its bullets in flight and updates them; a bullet
// that is destroyed leaves its skill's list. A bullet may outlive its skill (one held by a
// module's bullet pool): Skill then reads empty.
#include <memory>

#include "ormek/Args.h"

namespace ormek {

class SkillBase;

template <class S = void> class BulletBase;

template <> class BulletBase<void> {
public:
    BulletBase(const std::shared_ptr<SkillBase>& _Skill, const Args& _Agr);
    virtual ~BulletBase() = default;

    std::weak_ptr<SkillBase> Skill;

    virtual void Launch(const Args& _Agr) { (void)_Agr; }
    virtual void Update(float time) { (void)time; }
    // Leaves the skill's bullets in flight.
    virtual void Destroy();
};

// The same with the skill typed as the concrete skill class S (empty for another class).
template <class S> class BulletBase : public BulletBase<void> {
public:
    BulletBase(const std::shared_ptr<SkillBase>& _Skill, const Args& _Agr)
        : BulletBase<void>(_Skill, _Agr), Skill(std::dynamic_pointer_cast<S>(_Skill)) {}
    std::weak_ptr<S> Skill;
};

} // namespace ormek
