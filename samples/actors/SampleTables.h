#pragma once
// The sample's tables: fighters (table type "SampleActorTable") and their skills (the
// framework's plain skill rows, table type "SampleSkillTable").
#include <string>

#include "ormek/Modules/ActorModule/ActorDataBase.h"
#include "ormek/Modules/SkillModule/SkillDataBase.h"

namespace sample {

class SampleActorData : public ormek::ActorDataBase {
public:
    float Hp = 100;
    int SkillId = 0;    // 0: no skill
    float Damage = 0;   // of each bolt the skill fires
    std::string Prefab; // body template in the bundle "Prefab"

    static void DescribeMembers(ormek::MemberTable<SampleActorData>& m) {
        ormek::ActorDataBase::DescribeMembers(m);
        m.Field("Hp", &SampleActorData::Hp)
            .Field("SkillId", &SampleActorData::SkillId)
            .Field("Damage", &SampleActorData::Damage)
            .Field("Prefab", &SampleActorData::Prefab);
    }
};

using SampleActorTable = ormek::ActorTableDataBase<SampleActorData>;
using SampleSkillTable = ormek::SkillTableDataBase<ormek::SkillDataBase>;

} // namespace sample
