/*
 * Holds bullets by shared pointer and updates them from a copy of the list, so an update may add
 * or remove bullets.
 */
#include "ormek/Modules/SkillModule/SkillModuleBullerPoolsComp.h"

#include <algorithm>

namespace ormek {

void SkillModuleBullerPoolsComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<>::Load(module, agr);
    LoadEnd();
}

void SkillModuleBullerPoolsComp::Add(std::shared_ptr<BulletBase<>> Bullet) {
    // Duplicates are kept: a bullet added twice is updated twice per pass, and Remove takes out
    // one entry.
    if (Bullet) BulletPools.push_back(std::move(Bullet));
}

void SkillModuleBullerPoolsComp::Remove(const std::shared_ptr<BulletBase<>>& Bullet) {
    auto it = std::find(BulletPools.begin(), BulletPools.end(), Bullet);
    if (it != BulletPools.end()) BulletPools.erase(it);
}

void SkillModuleBullerPoolsComp::Update(float time) {
    std::vector<std::shared_ptr<BulletBase<>>> bullets = BulletPools;
    for (auto& bullet : bullets) {
        if (std::find(BulletPools.begin(), BulletPools.end(), bullet) == BulletPools.end())
            continue;
        bullet->Update(time);
    }
}

} // namespace ormek
