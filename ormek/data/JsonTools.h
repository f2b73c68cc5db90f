#pragma once
// Objects and maps to JSON text and back, member by member through the records' member tables
// (see DataType.h). Members are written in declaration order; reading sets the members that
// the text names and leaves the others as constructed.
//
// Kinds in JSON: texts are strings, numbers are numbers, enumerations their number (a member
// name is accepted when reading), vectors and quaternions {"x","y"[,"z"[,"w"]]}, colours
// {"r","g","b","a"}, lists and arrays arrays, maps and records objects (map keys in their
// cell text form). Malformed text throws nlohmann::json::parse_error; text nested deeper than
// engine::kMaxJsonDepth, a number beyond a double, and text that does not fit the target type
// throw JsonFormatError (naming the member where there is one).
#include <any>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ormek/data/DataType.h"
#include "ormek/data/OrderedMap.h"

namespace ormek {

class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonTools {
public:
    using Json = nlohmann::ordered_json;

    // The object's published members as a compact JSON object.
    template <class T> static std::string ObjectToJsonStr(const T& buildinfo) {
        return Dump(ToJson(std::any(buildinfo), TypeOf<T>()));
    }
    // A new T filled from the text; empty (or blank, or "null") text gives nothing.
    template <class T> static std::optional<T> JsonStrToObject(std::string_view jsonStr) {
        std::optional<Json> json = Parse(jsonStr);
        if (!json || json->is_null()) return std::nullopt;
        std::any value = FromJson(*json, TypeOf<T>(), TypeOf<T>().name);
        if (!value.has_value()) return std::nullopt;
        return std::any_cast<T>(std::move(value));
    }

    // A JSON object of the map's pairs in the map's order; an empty map gives "".
    template <class TKey, class TValue>
    static std::string DictionaryToJsonStr(const OrderedMap<TKey, TValue>& dict) {
        if (dict.empty()) return {};
        return ObjectToJsonStr(dict);
    }
    template <class TKey, class TValue>
    static std::string DictionaryToJsonStr(const std::map<TKey, TValue>& dict) {
        if (dict.empty()) return {};
        return ObjectToJsonStr(dict);
    }
    // The map of a JSON object; empty text gives an empty map.
    template <class TKey, class TValue>
    static OrderedMap<TKey, TValue> JsonStrToDictionary(std::string_view jsonStr) {
        auto map = JsonStrToObject<OrderedMap<TKey, TValue>>(jsonStr);
        return map ? std::move(*map) : OrderedMap<TKey, TValue>{};
    }

    // The conversions behind the operations above.
    static Json ToJson(const std::any& value, const DataType& type);
    static std::any FromJson(const Json& json, const DataType& type, const std::string& where);
    static std::string Dump(const Json& json);
    static std::optional<Json> Parse(std::string_view jsonStr);
};

} // namespace ormek
