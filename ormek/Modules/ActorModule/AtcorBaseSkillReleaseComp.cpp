#include "ormek/Modules/ActorModule/AtcorBaseSkillReleaseComp.h"

#include "ormek/Modules/SkillModule/SkillBase.h"

namespace ormek {

void AtcorBaseSkillReleaseComp<void>::Load(ActorBase* _Actor, const Args& _Agr) {
    ActorCompBase<>::Load(_Actor, _Agr);
    State = CompState::Idle;
}

void AtcorBaseSkillReleaseComp<void>::Updata(float time) {
    // A skill's update may change the array (a skill replaced on hit): walk a copy.
    std::vector<std::shared_ptr<SkillBase>> skills = Skills;
    for (auto& skill : skills)
        if (skill) skill->Update(time);
}

bool AtcorBaseSkillReleaseComp<void>::Release(const Args&) {
    State = CompState::InRelease;
    return true;
}

void AtcorBaseSkillReleaseComp<void>::ReleaseEnd(const Args&) {
    State = CompState::Idle;
}

} // namespace ormek
