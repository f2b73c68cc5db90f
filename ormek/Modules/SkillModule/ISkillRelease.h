#pragma once
// The actor side of skills: an actor part that releases skills, and one that takes the bullets
// that hit the actor.
#include "ormek/Args.h"

namespace ormek {

class ISkillRelease {
public:
    virtual ~ISkillRelease() = default;
    virtual bool Release(const Args& _Agr) = 0;
    virtual void ReleaseEnd(const Args& _Agr) = 0;
};

} // namespace ormek
