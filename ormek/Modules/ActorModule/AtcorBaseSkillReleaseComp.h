#pragma once
// The skill release part of an actor: Idle until Release, InRelease until ReleaseEnd, and it
// updates the actor's skills every frame. The skill accept part takes the bullets that hit the
// actor; the base ignores them.
#include <cstdint>
#include <memory>
#include <vector>

#include "ormek/Modules/ActorModule/ActorCompBase.h"
#include "ormek/Modules/SkillModule/ISkillAccept.h"
#include "ormek/Modules/SkillModule/ISkillRelease.h"

namespace ormek {

class SkillBase;
template <class S> class BulletBase;

enum class CompState : int32_t { Idle = 0, InRelease = 1 };

template <class A = void> class AtcorBaseSkillReleaseComp;
template <class A = void> class AtcorBaseSkillAcceptComp;

template <> class AtcorBaseSkillReleaseComp<void> : public ActorCompBase<>, public ISkillRelease {
public:
    CompState State = CompState::Idle;
    // Filled by the concrete actor.
    std::vector<std::shared_ptr<SkillBase>> Skills;

    void Load(ActorBase* _Actor, const Args& _Agr) override;
    void Updata(float time) override;
    bool Release(const Args& _Agr) override;
    void ReleaseEnd(const Args& _Agr) override;
};

template <> class AtcorBaseSkillAcceptComp<void> : public ActorCompBase<>, public ISkillAccept {
public:
    void Accept(BulletBase<void>* Bullet) override { (void)Bullet; }
};

// The same with the owner typed as the concrete actor class A (empty for another class).
template <class A> class AtcorBaseSkillReleaseComp : public AtcorBaseSkillReleaseComp<void> {
public:
    engine::Ref<A> Actor;
    void Load(ActorBase* _Actor, const Args& _Agr) override {
        AtcorBaseSkillReleaseComp<void>::Load(_Actor, _Agr);
        Actor = dynamic_cast<A*>(_Actor);
    }
};
template <class A> class AtcorBaseSkillAcceptComp : public AtcorBaseSkillAcceptComp<void> {
public:
    engine::Ref<A> Actor;
    void Load(ActorBase* _Actor, const Args& _Agr) override {
        AtcorBaseSkillAcceptComp<void>::Load(_Actor, _Agr);
        Actor = dynamic_cast<A*>(_Actor);
    }
};

} // namespace ormek
