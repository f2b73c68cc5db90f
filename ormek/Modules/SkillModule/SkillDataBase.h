#pragma once
// The configuration row of one skill and the table of such rows. Tables of plain rows load from
// bundles under the table type "SkillTableDataBase"; a game with richer rows derives from
// SkillDataBase and registers its own SkillTableDataBase<Row>.
#include <string>

#include "ormek/data/ConfigDataBase.h"
#include "ormek/data/ConfigTableDataBase.h"
#include "ormek/data/DataType.h"

namespace ormek {

class SkillDataBase : public ConfigDataBase<int> {
public:
    virtual ~SkillDataBase() = default;

    std::string SkillName;
    float SkillReleaseTime = 0; // seconds
    float CdTime = 0;           // cool-down seconds

    template <class T> static void DescribeMembers(MemberTable<T>& m) {
        m.Field("Id", &SkillDataBase::Id)
            .Field("SkillName", &SkillDataBase::SkillName)
            .Field("SkillReleaseTime", &SkillDataBase::SkillReleaseTime)
            .Field("CdTime", &SkillDataBase::CdTime);
    }
};

template <class S> class SkillTableDataBase : public ConfigTableDataBase<int, S> {
public:
    using ConfigTableDataBase<int, S>::ConfigTableDataBase;
};

} // namespace ormek
