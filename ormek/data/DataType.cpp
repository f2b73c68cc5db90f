#include "ormek/data/DataType.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace ormek {

namespace detail {

const char* KindName(DataKind kind) {
    switch (kind) {
    case DataKind::Text:
        return "String";
    case DataKind::Int8:
        return "SByte";
    case DataKind::UInt8:
        return "Byte";
    case DataKind::Int16:
        return "Int16";
    case DataKind::UInt16:
        return "UInt16";
    case DataKind::Int32:
        return "Int32";
    case DataKind::UInt32:
        return "UInt32";
    case DataKind::Int64:
        return "Int64";
    case DataKind::UInt64:
        return "UInt64";
    case DataKind::Float:
        return "Single";
    case DataKind::Double:
        return "Double";
    case DataKind::Boolean:
        return "Boolean";
    case DataKind::Enum:
        return "Enum";
    case DataKind::Vector2:
        return "Vector2";
    case DataKind::Vector3:
        return "Vector3";
    case DataKind::Quaternion:
        return "Quaternion";
    case DataKind::Color:
        return "Color";
    case DataKind::Color32:
        return "Color32";
    case DataKind::Map:
        return "Map";
    case DataKind::List:
        return "List";
    case DataKind::Array:
        return "Array";
    case DataKind::Record:
        return "Record";
    case DataKind::Other:
        return "Other";
    }
    return "Other";
}

std::vector<std::string> SplitEnumNames(std::string_view names) {
    std::vector<std::string> result;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!names.empty()) {
        auto comma = names.find(',');
        std::string_view piece = names.substr(0, comma);
        while (!piece.empty() && isBlank(piece.front()))
            piece.remove_prefix(1);
        while (!piece.empty() && isBlank(piece.back()))
            piece.remove_suffix(1);
        result.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
    }
    return result;
}

} // namespace detail
} // namespace ormek
