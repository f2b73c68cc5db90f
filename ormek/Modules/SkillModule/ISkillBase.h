#pragma once
// What every skill offers, in the order of its life.
#include <memory>

#include "ormek/Args.h"

namespace ormek {

class ActorBase;
class SkillDataBase;

class ISkillBase {
public:
    virtual ~ISkillBase() = default;
    virtual void Load(ActorBase* Actor, std::shared_ptr<SkillDataBase> _Config) = 0;
    virtual void Init(const Args& _Agr) = 0;
    virtual void Release(const Args& _Agr) = 0;
    virtual void Update(float time) = 0;
    virtual void ReleaseEnd() = 0;
};

} // namespace ormek
