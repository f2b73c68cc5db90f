#pragma once
// The table of value kinds that the data tools convert (cell text, JSON), and the member
// tables through which records are read and written by member name.
//
// A record type publishes its members, in declaration order, with a static function:
//
//   struct TuoluoData : ormek::ConfigDataBase<int32_t> {
//       std::string Name;
//       float Attack = 0;
//       static void DescribeMembers(ormek::MemberTable<TuoluoData>& m) {
//           m.Field("Id", &TuoluoData::Id).Field("Name", &TuoluoData::Name)
//            .Field("Attack", &TuoluoData::Attack);
//       }
//   };
//
// An enumeration publishes its member names with ORMEK_ENUM_NAMES at namespace scope:
//
//   enum class AccountType : int32_t { Local = 0, Email = 1 };
//   ORMEK_ENUM_NAMES(AccountType, Local, Email)
#include "ormek/TypeName.h"
#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "ormek/data/Color32.h"
#include "ormek/data/EnumNames.h"
#include "ormek/data/OrderedMap.h"

namespace ormek {

enum class DataKind : std::int32_t {
    Text = 0,
    Int8 = 1,
    UInt8 = 2,
    Int16 = 3,
    UInt16 = 4,
    Int32 = 5,
    UInt32 = 6,
    Int64 = 7,
    UInt64 = 8,
    Float = 9,
    Double = 10,
    Boolean = 11,
    Enum = 12,
    Vector2 = 13,
    Vector3 = 14,
    Quaternion = 15,
    Color = 16,   // engine::Color, float channels 0..1
    Color32 = 17, // ormek::Color32, 8-bit channels
    Map = 18,
    List = 19,
    Array = 20,
    Record = 21,
    Other = 22,
};
ORMEK_ENUM_NAMES(DataKind, Text, Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Float,
                 Double, Boolean, Enum, Vector2, Vector3, Quaternion, Color, Color32, Map, List,
                 Array, Record, Other)

// The array kind: like a list, but its cell text keeps empty pieces and an empty cell gives
// no array (an empty one).
template <class T> struct Array : std::vector<T> {
    using std::vector<T>::vector;
    Array() = default;
    Array(std::vector<T> items) : std::vector<T>(std::move(items)) {}
};

class DataType;

// One published member of a record. The object pointers point at the record.
struct MemberInfo {
    std::string name;
    const DataType* type;
    std::function<std::any(const void* object)> get;
    // An empty value sets the member to its default value.
    std::function<void(void* object, std::any&& value)> set;
};

// One kind of value, with the operations the conversions need. Values travel as std::any
// holding exactly the C++ type described.
class DataType {
public:
    DataKind kind = DataKind::Other;
    std::string name;
    const std::type_info* cppType = nullptr;

    // Map: key and value types. List and Array: element type.
    const DataType* key = nullptr;
    const DataType* element = nullptr;

    // Enum: the named members, conversions from and to the underlying integer, and its range.
    const EnumNameTable* enumNames = nullptr;
    std::any (*fromInteger)(std::int64_t) = nullptr;
    std::int64_t (*toInteger)(const std::any&) = nullptr;
    std::int64_t enumMin = 0;
    std::uint64_t enumMax = 0;
    // Unsigned underlying type: toInteger and fromInteger carry its bits, read as unsigned.
    bool enumUnsigned = false;

    // Containers and records: a new empty value.
    std::any (*make)() = nullptr;
    // List and Array: appends an element (empty: a default element).
    void (*append)(std::any& container, std::any&& element) = nullptr;
    // Map: adds an entry; false when the key is already present.
    bool (*insert)(std::any& map, std::any&& key, std::any&& value) = nullptr;
    // List and Array: calls back with each element; Map: with each key and value.
    void (*forEach)(const std::any& container,
                    const std::function<void(const std::any&)>& each) = nullptr;
    void (*forEachPair)(const std::any& map,
                        const std::function<void(const std::any&, const std::any&)>& each) =
        nullptr;

    // Record: its members in declaration order, and access to the object inside a value.
    const std::vector<MemberInfo>& (*members)() = nullptr;
    void* (*object)(std::any& value) = nullptr;
    const void* (*constObject)(const std::any& value) = nullptr;
};

template <class T> const DataType& TypeOf();

// Builds a record's member table; see the top of this file.
template <class T> class MemberTable {
public:
    // A public field, possibly declared in a base of T.
    template <class M, class B>
    requires std::is_base_of_v<B, T> MemberTable& Field(std::string name, M B::*field) {
        members_.push_back({std::move(name), &TypeOf<M>(),
                            [field](const void* object) {
                                return std::any(static_cast<const T*>(object)->*field);
                            },
                            [field](void* object, std::any&& value) {
                                static_cast<T*>(object)->*field =
                                    value.has_value() ? std::any_cast<M>(std::move(value)) : M{};
                            }});
        return *this;
    }
    // A property with a getter (M(const T&)) and a setter (void(T&, M)).
    template <class M>
    MemberTable& Property(std::string name, std::function<M(const T&)> getter,
                          std::function<void(T&, M)> setter) {
        members_.push_back({std::move(name), &TypeOf<M>(),
                            [getter](const void* object) {
                                return std::any(getter(*static_cast<const T*>(object)));
                            },
                            [setter](void* object, std::any&& value) {
                                setter(*static_cast<T*>(object),
                                       value.has_value() ? std::any_cast<M>(std::move(value))
                                                         : M{});
                            }});
        return *this;
    }
    const std::vector<MemberInfo>& members() const { return members_; }

private:
    std::vector<MemberInfo> members_;
};

template <class T>
concept Record = std::is_default_constructible_v<T> && requires(MemberTable<T>& table) {
    T::DescribeMembers(table);
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { OrmekEnumNames(e) } -> std::convertible_to<const EnumNameTable&>;
};

// The member table of a record type, built once.
template <Record T> const std::vector<MemberInfo>& MembersOf() {
    static const MemberTable<T> table = [] {
        MemberTable<T> built;
        T::DescribeMembers(built);
        return built;
    }();
    return table.members();
}

namespace detail {

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T> struct IsArray : std::false_type {};
template <class T> struct IsArray<Array<T>> : std::true_type {};

template <class T> struct IsMap : std::false_type {};
template <class K, class V> struct IsMap<OrderedMap<K, V>> : std::true_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <class T>
constexpr bool kPlainInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
    !std::is_same_v<T, char32_t>;

template <class T> constexpr DataKind IntegerKind() {
    if constexpr (sizeof(T) == 1)
        return std::is_signed_v<T> ? DataKind::Int8 : DataKind::UInt8;
    else if constexpr (sizeof(T) == 2)
        return std::is_signed_v<T> ? DataKind::Int16 : DataKind::UInt16;
    else if constexpr (sizeof(T) == 4)
        return std::is_signed_v<T> ? DataKind::Int32 : DataKind::UInt32;
    else
        return std::is_signed_v<T> ? DataKind::Int64 : DataKind::UInt64;
}

const char* KindName(DataKind kind);

template <class C> void SequenceOps(DataType& type) {
    using E = typename C::value_type;
    type.element = &TypeOf<E>();
    type.make = [] { return std::any(C{}); };
    type.append = [](std::any& container, std::any&& element) {
        auto& items = std::any_cast<C&>(container);
        items.push_back(element.has_value() ? std::any_cast<E>(std::move(element)) : E{});
    };
    type.forEach = [](const std::any& container, const std::function<void(const std::any&)>& each) {
        for (const E& item : std::any_cast<const C&>(container))
            each(std::any(item));
    };
}

template <class M> void MapOps(DataType& type) {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    type.key = &TypeOf<K>();
    type.element = &TypeOf<V>();
    type.make = [] { return std::any(M{}); };
    type.insert = [](std::any& map, std::any&& key, std::any&& value) {
        auto& entries = std::any_cast<M&>(map);
        return entries
            .emplace(key.has_value() ? std::any_cast<K>(std::move(key)) : K{},
                     value.has_value() ? std::any_cast<V>(std::move(value)) : V{})
            .second;
    };
    type.forEachPair = [](const std::any& map,
                          const std::function<void(const std::any&, const std::any&)>& each) {
        for (const auto& [k, v] : std::any_cast<const M&>(map))
            each(std::any(k), std::any(v));
    };
}

template <class T> DataType Describe() {
    DataType type;
    type.cppType = &typeid(T);
    if constexpr (std::is_same_v<T, std::string>) {
        type.kind = DataKind::Text;
    } else if constexpr (std::is_same_v<T, bool>) {
        type.kind = DataKind::Boolean;
    } else if constexpr (kPlainInteger<T>) {
        type.kind = IntegerKind<T>();
    } else if constexpr (std::is_same_v<T, float>) {
        type.kind = DataKind::Float;
    } else if constexpr (std::is_same_v<T, double>) {
        type.kind = DataKind::Double;
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        type.kind = DataKind::Enum;
        if constexpr (NamedEnum<T>) type.enumNames = &OrmekEnumNames(T{});
        type.fromInteger = [](std::int64_t value) { return std::any(T(U(value))); };
        type.toInteger = [](const std::any& value) {
            return std::int64_t(U(std::any_cast<const T&>(value)));
        };
        type.enumMin = std::int64_t(std::numeric_limits<U>::min());
        type.enumMax = std::uint64_t(std::numeric_limits<U>::max());
        type.enumUnsigned = std::is_unsigned_v<U>;
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        type.kind = DataKind::Vector2;
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        type.kind = DataKind::Vector3;
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        type.kind = DataKind::Quaternion;
    } else if constexpr (std::is_same_v<T, engine::Color>) {
        type.kind = DataKind::Color;
    } else if constexpr (std::is_same_v<T, Color32>) {
        type.kind = DataKind::Color32;
    } else if constexpr (IsMap<T>::value) {
        type.kind = DataKind::Map;
        MapOps<T>(type);
    } else if constexpr (IsArray<T>::value) {
        type.kind = DataKind::Array;
        SequenceOps<T>(type);
    } else if constexpr (IsVector<T>::value) {
        type.kind = DataKind::List;
        SequenceOps<T>(type);
    } else if constexpr (Record<T>) {
        type.kind = DataKind::Record;
        type.make = [] { return std::any(T{}); };
        type.members = &MembersOf<T>;
        type.object = [](std::any& value) -> void* { return std::any_cast<T>(&value); };
        type.constObject = [](const std::any& value) -> const void* {
            return std::any_cast<T>(&value);
        };
    } else {
        type.kind = DataKind::Other;
    }
    if (type.kind == DataKind::Enum || type.kind == DataKind::Record ||
        type.kind == DataKind::Other) {
        type.name = ShortTypeName(typeid(T));
    } else if (type.kind == DataKind::Map) {
        type.name = "Map<" + type.key->name + "," + type.element->name + ">";
    } else if (type.kind == DataKind::List || type.kind == DataKind::Array) {
        type.name = std::string(KindName(type.kind)) + "<" + type.element->name + ">";
    } else {
        type.name = KindName(type.kind);
    }
    return type;
}

} // namespace detail

// The kind description of T, built once per type.
template <class T> const DataType& TypeOf() {
    static const DataType type = detail::Describe<T>();
    return type;
}

} // namespace ormek
