/*
 * Lets each row class describe its own fields by name in a member table.
 */
#pragma once
// Configuration rows of entities, keyed by an unsigned Id.
#include <cstdint>

#include "ormek/data/ConfigDataBase.h"
#include "ormek/data/DataType.h"

namespace ormek {

class EntityConifgBase : public ConfigDataBase<uint32_t> {
public:
    // A template, so that a derived row's table can also take the inherited Id.
    template <class T> static void DescribeMembers(MemberTable<T>& m) {
        m.Field("Id", &EntityConifgBase::Id);
    }
};

class EntityCarConifg : public EntityConifgBase {
public:
    float Seppd = 0;

    // Hides the base version, which is not called from here, so Id is listed again.
    static void DescribeMembers(MemberTable<EntityCarConifg>& m) {
        m.Field("Id", &EntityCarConifg::Id).Field("Seppd", &EntityCarConifg::Seppd);
    }
};

} // namespace ormek
