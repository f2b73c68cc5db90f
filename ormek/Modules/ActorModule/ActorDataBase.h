#pragma once
// The configuration row of one actor and the table of such rows. Tables of plain rows load from
// bundles under the table type "ActorTableDataBase"; a game with richer rows derives from
// ActorDataBase and registers its own ActorTableDataBase<Row>.
#include <string>

#include "ormek/data/ConfigDataBase.h"
#include "ormek/data/ConfigTableDataBase.h"
#include "ormek/data/DataType.h"

namespace ormek {

class ActorDataBase : public ConfigDataBase<int> {
public:
    virtual ~ActorDataBase() = default;

    std::string ActorName;

    template <class T> static void DescribeMembers(MemberTable<T>& m) {
        m.Field("Id", &ActorDataBase::Id).Field("ActorName", &ActorDataBase::ActorName);
    }
};

template <class A> class ActorTableDataBase : public ConfigTableDataBase<int, A> {
public:
    using ConfigTableDataBase<int, A>::ConfigTableDataBase;
};

} // namespace ormek
