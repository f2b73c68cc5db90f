#pragma once
// A skill of an actor: ready (NoRelease) -> Release -> InRelease -> ReleaseEnd -> InCd -> (the
// cool-down runs out) -> ready. The release plays as a routine on the actor's scene component
// (ReleaseAnim); the base waits one frame and ends, a concrete skill plays its release there,
// fires its bullets and calls ReleaseEnd when done. Releasing is refused in no state by the
// base: the actor's release component and concrete skills decide when Release may be called.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "ormek/Modules/SkillModule/ISkillBase.h"
#include "ormek/Modules/SkillModule/SkillCDBase.h"

namespace ormek {

template <class S> class BulletBase;

enum class SkillState : int32_t { NoRelease = 0, InRelease = 1, InCd = 2 };

class SkillBase : public ISkillBase, public std::enable_shared_from_this<SkillBase> {
public:
    SkillBase() = default;
    SkillBase(const SkillBase&) = delete;
    SkillBase& operator=(const SkillBase&) = delete;
    ~SkillBase() override = default;

    // The owning actor; reads as null once it is gone.
    engine::Ref<ActorBase> Actor;
    std::unique_ptr<SkillCDBase> Cd;
    SkillState State = SkillState::NoRelease;

    // Keeps actor and configuration, makes the cool-down from the configuration's CdTime.
    void Load(ActorBase* _Actor, std::shared_ptr<SkillDataBase> _Config) override;
    void Init(const Args& _Agr) override { (void)_Agr; }
    // InRelease, and ReleaseAnim starts on the actor's scene component.
    void Release(const Args& _Agr) override;
    // Every bullet in flight first (in whatever state the skill is), then the cool-down while
    // the skill is in it.
    void Update(float time) override;
    // InCd, and the cool-down starts.
    void ReleaseEnd() override;

    virtual engine::Routine ReleaseAnim();
    // The cool-down is over: ready again.
    virtual void CdEnd();
    // Takes BULLET out of the bullets in flight (when it is there).
    virtual void RemoveBullet(BulletBase<void>* _Bullet);

    const std::shared_ptr<SkillDataBase>& GetConfig() const { return Config; }
    const std::vector<std::shared_ptr<BulletBase<void>>>& GetBullets() const { return Bullets; }

protected:
    std::shared_ptr<SkillDataBase> Config;
    // In flight, in launch order.
    std::vector<std::shared_ptr<BulletBase<void>>> Bullets;
};

} // namespace ormek
