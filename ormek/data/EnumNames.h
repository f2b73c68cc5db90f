#pragma once
// Member names of enumerations, for the data tools to read and write them by name. Light on
// purpose: every header that declares an enumeration includes it.
//
//   enum class AccountType : int32_t { Local = 0, Email = 1 };
//   ORMEK_ENUM_NAMES(AccountType, Local, Email)
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ormek {

struct EnumMember {
    std::string name;
    std::int64_t value; // an unsigned 64-bit member keeps its bits
};
using EnumNameTable = std::vector<EnumMember>;

namespace detail {
// The names of a comma-separated list ("A, B, C").
std::vector<std::string> SplitEnumNames(std::string_view names);
} // namespace detail

template <class E>
EnumNameTable MakeEnumNameTable(std::string_view names, std::initializer_list<E> values) {
    EnumNameTable table;
    auto split = detail::SplitEnumNames(names);
    std::size_t i = 0;
    for (E value : values) {
        if (i < split.size()) table.push_back({split[i], std::int64_t(value)});
        ++i;
    }
    return table;
}

} // namespace ormek

// Publishes the member names of an enumeration (use in the enumeration's namespace).
#define ORMEK_ENUM_NAMES(E, ...)                                                                   \
    inline const ::ormek::EnumNameTable& OrmekEnumNames(E) {                                       \
        static const ::ormek::EnumNameTable table = [] {                                           \
            using enum E;                                                                          \
            return ::ormek::MakeEnumNameTable<E>(#__VA_ARGS__, {__VA_ARGS__});                     \
        }();                                                                                       \
        return table;                                                                              \
    }
