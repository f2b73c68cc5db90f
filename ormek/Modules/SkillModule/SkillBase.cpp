/*
 * Moves a skill through release and cool-down and updates its bullets. Load comes first, as it
 * creates the cool-down that ReleaseEnd starts and Update counts down; when that runs out it calls
 * back into CdEnd, which makes the skill ready again.
 */
#include "ormek/Modules/SkillModule/SkillBase.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "ormek/Modules/ActorModule/ActorBase.h"
#include "ormek/Modules/SkillModule/BulletBase.h"
#include "ormek/Modules/SkillModule/SkillDataBase.h"

namespace ormek {

void SkillBase::Load(ActorBase* _Actor, std::shared_ptr<SkillDataBase> _Config) {
    Actor = _Actor;
    Config = std::move(_Config);
    Cd = std::make_unique<SkillCDBase>(this, Config ? Config->CdTime : 0.0f);
    State = SkillState::NoRelease;
    Bullets.clear();
}

void SkillBase::Release(const Args&) {
    State = SkillState::InRelease;
    ActorBase* actor = Actor.get();
    if (!actor) {
        engine::Debug::LogError("SkillBase.Release: the skill's actor is gone");
        return;
    }
    engine::Routine anim = ReleaseAnim();
    actor->StartCoroutine(std::move(anim));
}

void SkillBase::Update(float time) {
    // A bullet's update may destroy it (taking it out of the list) or launch another: walk the
    // bullets in flight when the update began, skipping those that left meanwhile.
    std::vector<std::shared_ptr<BulletBase<void>>> bullets = Bullets;
    for (auto& bullet : bullets) {
        // The copied pointer keeps a bullet alive even if its own update removes it; one launched
        // meanwhile waits for the next call.
        if (std::find(Bullets.begin(), Bullets.end(), bullet) == Bullets.end()) continue;
        bullet->Update(time);
    }
    if (State == SkillState::InCd && Cd) Cd->Update(time);
}

void SkillBase::ReleaseEnd() {
    // Set before CdStart: with a CdTime of 0, CdStart calls CdEnd at once, and a later assignment
    // would overwrite NoRelease with InCd.
    State = SkillState::InCd;
    if (Cd) Cd->CdStart();
}

engine::Routine SkillBase::ReleaseAnim() {
    co_yield nullptr;
}

void SkillBase::CdEnd() {
    State = SkillState::NoRelease;
}

void SkillBase::RemoveBullet(BulletBase<void>* _Bullet) {
    auto it = std::find_if(Bullets.begin(), Bullets.end(),
                           [&](const auto& b) { return b.get() == _Bullet; });
    if (it != Bullets.end()) Bullets.erase(it);
}

} // namespace ormek
