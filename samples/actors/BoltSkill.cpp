/*
 * Carries one shot from release to hit. ReleaseAnim waits, stores a BoltBullet in the skill's
 * Bullets and launches it; Launch borrows a scene object from the pool, Update moves it and
 * Destroy hands it back. A bullet locks its weak link to the skill before it touches the pool or
 * the shooter.
 */
#include "samples/actors/BoltSkill.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "ormek/Module_GameObjectPool.h"
#include "ormek/Modules/ActorModule/ActorBase.h"
#include "ormek/Modules/ActorModule/AtcorBaseSkillReleaseComp.h"
#include "ormek/Modules/SkillModule/SkillDataBase.h"

namespace sample {

namespace {
// Bolts fly from and to the middle of a fighter's body.
constexpr glm::vec3 kChest{0, 1.0f, 0};
} // namespace

engine::Routine BoltSkill::ReleaseAnim() {
    float wait = GetConfig() ? GetConfig()->SkillReleaseTime : 0.0f;
    if (wait > 0)
        co_yield engine::Seconds{wait};
    else
        co_yield nullptr;
    // Checked after the wait, as either may have gone meanwhile. The ReleaseEnd calls below run
    // with or without a bolt, so the release still finishes.
    if (Actor && target) {
        auto bolt = std::make_shared<BoltBullet>(shared_from_this(), ormek::Args{});
        bolt->damage = damage;
        bolt->target = target;
        Bullets.push_back(bolt);
        bolt->Launch({});
        ++boltsFired;
    }
    ReleaseEnd();
    if (Actor && Actor->SkillReleaseComp) Actor->SkillReleaseComp->ReleaseEnd({});
}

BoltBullet::BoltBullet(const std::shared_ptr<ormek::SkillBase>& skill, const ormek::Args& agr)
    : ormek::BulletBase<BoltSkill>(skill, agr) {}

// On an early return body stays empty, and the next Update then ends the bullet.
void BoltBullet::Launch(const ormek::Args&) {
    auto skill = Skill.lock();
    if (!skill || !skill->pool || !skill->Actor) return;
    engine::GameObject* go = skill->pool->Get(BoltSkill::kPool);
    if (!go) return;
    go->transform()->SetPosition(skill->Actor->transform()->position() + kChest);
    go->SetActive(true);
    body = go;
}

void BoltBullet::Update(float time) {
    engine::GameObject* go = body.get();
    ormek::ActorBase* aim = target.get();
    if (!go || !aim) {
        Destroy();
        return;
    }
    glm::vec3 from = go->transform()->position();
    glm::vec3 to = aim->transform()->position() + kChest;
    glm::vec3 gap = to - from;
    float step = speed * time;
    // At 60 frames a second a step is 14 / 60 = 0.23, so the 0.3 limit decides; at 0.1 s the step
    // of 1.4 does, which prevents overshooting. A zero gap also ends here, so normalize never gets
    // a zero vector.
    if (glm::length(gap) <= std::max(step, 0.3f)) {
        go->transform()->SetPosition(to);
        if (aim->SkilllAcceptComp) aim->SkilllAcceptComp->Accept(this);
        Destroy();
        return;
    }
    go->transform()->SetPosition(from + glm::normalize(gap) * step);
}

void BoltBullet::Destroy() {
    // Keeps a second call from pushing the same object into the pool twice.
    if (ended_) return;
    ended_ = true;
    auto skill = Skill.lock();
    if (engine::GameObject* go = body.get()) {
        go->SetActive(false);
        if (skill && skill->pool) skill->pool->Push(BoltSkill::kPool, go);
    }
    body.Reset();
    ormek::BulletBase<BoltSkill>::Destroy();
}

} // namespace sample
