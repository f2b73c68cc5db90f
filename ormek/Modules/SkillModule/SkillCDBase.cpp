#include "ormek/Modules/SkillModule/SkillCDBase.h"

#include "ormek/Modules/SkillModule/SkillBase.h"

namespace ormek {

void SkillCDBase::CdStart() {
    CurrCd = CdTime;
    Progress = CdTime > 0 ? 1.0f : 0.0f;
    State = SkillCDState::CdIn;
    // Nothing to wait for: a cool-down of zero (or less) is over as soon as it starts, instead
    // of dividing by zero on the next update.
    if (CdTime <= 0) CdEnd();
}

void SkillCDBase::Update(float time) {
    CurrCd -= time;
    Progress = CdTime > 0 ? CurrCd / CdTime : 0.0f;
    if (Progress <= 0) CdEnd();
}

void SkillCDBase::CdEnd() {
    CurrCd = 0;
    Progress = 0;
    State = SkillCDState::CdEnd;
    if (Skill) Skill->CdEnd();
}

} // namespace ormek
