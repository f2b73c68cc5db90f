#pragma once
// Bases of the config tables' records, the asset base of data assets, the member attributes
// and the marker interfaces of the data layer.
#include <string>
#include <utility>

#include "engine/core/Asset.h"
#include "ormek/data/DataType.h"

namespace ormek {

// Member attributes of records; declared on record members, read by nothing yet.
struct ormek_SerializeAttribute {
    bool IsWrite = false;
    ormek_SerializeAttribute() = default;
    explicit ormek_SerializeAttribute(bool _IsWrite) : IsWrite(_IsWrite) {}
};

struct ormek_SerializeNameAttribute : ormek_SerializeAttribute {
    std::string Name;
    explicit ormek_SerializeNameAttribute(std::string _Name) : Name(std::move(_Name)) {}
    ormek_SerializeNameAttribute(std::string _Name, bool _IsWrite)
        : ormek_SerializeAttribute(_IsWrite), Name(std::move(_Name)) {}
};

// Marker interfaces of the data layer.
class ListDataTable {
public:
    virtual ~ListDataTable() = default;
};
class ConfigData {
public:
    virtual ~ConfigData() = default;
};

template <class K = void> class ConfigDataBase;

// ConfigDataBase<>: the base of data assets, with no members of its own.
template <> class ConfigDataBase<void> : public engine::Asset {
public:
    const char* kind() const override { return "ConfigData"; }
};

// ConfigDataBase<K>: the base of every record, keyed by Id. A record type lists "Id" first in
// its member table; a record type without one of its own publishes just "Id".
template <class K> class ConfigDataBase {
public:
    K Id{};

    template <class T> static void DescribeMembers(MemberTable<T>& members) {
        members.Field("Id", &ConfigDataBase::Id);
    }
};

} // namespace ormek
