#pragma once
// The cool-down of one skill. Progress runs from 1 when the cool-down starts down to 0 when it
// ends; at the end the skill is ready again.
#include <cstdint>

namespace ormek {

class SkillBase;

enum class SkillCDState : int32_t { CdEnd = 0, CdIn = 1 };

class SkillCDBase {
public:
    SkillCDBase(SkillBase* skill, float cdTime) : CdTime(cdTime), Skill(skill) {}
    virtual ~SkillCDBase() = default;

    float CdTime = 0;   // seconds
    float CurrCd = 0;   // seconds left
    float Progress = 0; // CurrCd / CdTime
    SkillCDState State = SkillCDState::CdEnd;

    virtual void CdStart();
    // Counts TIME off; at or below zero the cool-down ends.
    virtual void Update(float time);
    // Ends the cool-down now and makes the skill ready.
    virtual void CdEnd();

private:
    SkillBase* Skill; // the owner, which outlives its cool-down
};

} // namespace ormek
