#pragma once
// Bullets that no skill owns (a module adds this component itself when it needs one): kept in
// order and updated together.
#include <memory>
#include <vector>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/SkillModule/BulletBase.h"

namespace ormek {

class SkillModuleBullerPoolsComp : public ModelCompBase<> {
public:
    std::vector<std::shared_ptr<BulletBase<>>> BulletPools;

    void Load(ModelBase* module, const Args& agr) override;
    void Add(std::shared_ptr<BulletBase<>> Bullet);
    // Only when it is there.
    void Remove(const std::shared_ptr<BulletBase<>>& Bullet);
    // Every bullet in order; one removed by an earlier one's update is skipped.
    void Update(float time);
};

} // namespace ormek
