#include "ormek/data/JsonTools.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/JsonText.h"
#include "ormek/data/DataSerialization.h"

namespace ormek {

namespace {

using Json = JsonTools::Json;

// A float goes out as the double nearest to its shortest text, so 0.1f is written 0.1.
double FloatAsDouble(float value) {
    if (!std::isfinite(value)) return double(value);
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double wide = 0;
    std::from_chars(buffer, end, wide);
    return wide;
}

[[noreturn]] void Mismatch(const std::string& where, const char* wanted, const Json& json) {
    throw JsonFormatError("JSON " + where + ": expected " + wanted + ", got " + json.type_name());
}

template <class I>
std::any ReadInteger(const Json& json, const DataType& type, const std::string& where) {
    bool ok = false;
    I value{};
    if (json.is_number_unsigned()) {
        auto number = json.get<std::uint64_t>();
        ok = number <= std::uint64_t(std::numeric_limits<I>::max());
        value = I(number);
    } else if (json.is_number_integer()) {
        auto number = json.get<std::int64_t>();
        ok = number >= std::int64_t(std::numeric_limits<I>::min()) &&
             (number < 0 || std::uint64_t(number) <= std::uint64_t(std::numeric_limits<I>::max()));
        value = I(number);
    } else if (json.is_number_float()) {
        double number = json.get<double>();
        ok = std::trunc(number) == number && number >= double(std::numeric_limits<I>::min()) &&
             number <= double(std::numeric_limits<I>::max()) &&
             (sizeof(I) < 8 || std::fabs(number) < 9223372036854775808.0);
        if (ok) value = I(number);
    } else {
        Mismatch(where, "an integer", json);
    }
    if (!ok) {
        throw JsonFormatError("JSON " + where + ": " + json.dump() + " is outside the range of " +
                              type.name);
    }
    return std::any(value);
}

float Component(const Json& json, const char* name, const std::string& where) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return 0;
    if (!it->is_number()) Mismatch(where + "." + name, "a number", *it);
    return it->get<float>();
}

} // namespace

Json JsonTools::ToJson(const std::any& value, const DataType& type) {
    if (!value.has_value()) return nullptr;
    switch (type.kind) {
    case DataKind::Text:
        return std::any_cast<const std::string&>(value);
    case DataKind::Int8:
        return std::any_cast<std::int8_t>(value);
    case DataKind::UInt8:
        return std::any_cast<std::uint8_t>(value);
    case DataKind::Int16:
        return std::any_cast<std::int16_t>(value);
    case DataKind::UInt16:
        return std::any_cast<std::uint16_t>(value);
    case DataKind::Int32:
        return std::any_cast<std::int32_t>(value);
    case DataKind::UInt32:
        return std::any_cast<std::uint32_t>(value);
    case DataKind::Int64:
        return std::any_cast<std::int64_t>(value);
    case DataKind::UInt64:
        return std::any_cast<std::uint64_t>(value);
    case DataKind::Float:
        return FloatAsDouble(std::any_cast<float>(value));
    case DataKind::Double:
        return std::any_cast<double>(value);
    case DataKind::Boolean:
        return std::any_cast<bool>(value);
    case DataKind::Enum:
        if (type.enumUnsigned) return std::uint64_t(type.toInteger(value));
        return type.toInteger(value);
    case DataKind::Vector2: {
        const auto& v = std::any_cast<const glm::vec2&>(value);
        return Json{{"x", FloatAsDouble(v.x)}, {"y", FloatAsDouble(v.y)}};
    }
    case DataKind::Vector3: {
        const auto& v = std::any_cast<const glm::vec3&>(value);
        return Json{
            {"x", FloatAsDouble(v.x)}, {"y", FloatAsDouble(v.y)}, {"z", FloatAsDouble(v.z)}};
    }
    case DataKind::Quaternion: {
        const auto& q = std::any_cast<const glm::quat&>(value);
        return Json{{"x", FloatAsDouble(q.x)},
                    {"y", FloatAsDouble(q.y)},
                    {"z", FloatAsDouble(q.z)},
                    {"w", FloatAsDouble(q.w)}};
    }
    case DataKind::Color: {
        const auto& c = std::any_cast<const engine::Color&>(value);
        return Json{{"r", FloatAsDouble(c.r)},
                    {"g", FloatAsDouble(c.g)},
                    {"b", FloatAsDouble(c.b)},
                    {"a", FloatAsDouble(c.a)}};
    }
    case DataKind::Color32: {
        const auto& c = std::any_cast<const Color32&>(value);
        return Json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
    }
    case DataKind::Map: {
        Json object = Json::object();
        type.forEachPair(value, [&](const std::any& key, const std::any& item) {
            object[DataSerialization::GetString(key, *type.key).value_or("")] =
                ToJson(item, *type.element);
        });
        return object;
    }
    case DataKind::List:
    case DataKind::Array: {
        Json array = Json::array();
        type.forEach(value,
                     [&](const std::any& item) { array.push_back(ToJson(item, *type.element)); });
        return array;
    }
    case DataKind::Record: {
        Json object = Json::object();
        const void* record = type.constObject(value);
        for (const MemberInfo& member : type.members()) {
            object[member.name] = ToJson(member.get(record), *member.type);
        }
        return object;
    }
    case DataKind::Other:
        return nullptr;
    }
    return nullptr;
}

std::any JsonTools::FromJson(const Json& json, const DataType& type, const std::string& where) {
    if (json.is_null()) return {};
    switch (type.kind) {
    case DataKind::Text:
        if (!json.is_string()) Mismatch(where, "a string", json);
        return std::any(json.get<std::string>());
    case DataKind::Int8:
        return ReadInteger<std::int8_t>(json, type, where);
    case DataKind::UInt8:
        return ReadInteger<std::uint8_t>(json, type, where);
    case DataKind::Int16:
        return ReadInteger<std::int16_t>(json, type, where);
    case DataKind::UInt16:
        return ReadInteger<std::uint16_t>(json, type, where);
    case DataKind::Int32:
        return ReadInteger<std::int32_t>(json, type, where);
    case DataKind::UInt32:
        return ReadInteger<std::uint32_t>(json, type, where);
    case DataKind::Int64:
        return ReadInteger<std::int64_t>(json, type, where);
    case DataKind::UInt64:
        return ReadInteger<std::uint64_t>(json, type, where);
    case DataKind::Float:
        if (!json.is_number()) Mismatch(where, "a number", json);
        return std::any(json.get<float>());
    case DataKind::Double:
        if (!json.is_number()) Mismatch(where, "a number", json);
        return std::any(json.get<double>());
    case DataKind::Boolean:
        if (!json.is_boolean()) Mismatch(where, "true or false", json);
        return std::any(json.get<bool>());
    case DataKind::Enum: {
        if (json.is_string()) {
            std::string name = json.get<std::string>();
            if (type.enumNames) {
                for (const auto& member : *type.enumNames) {
                    if (member.name == name) return type.fromInteger(member.value);
                }
            }
            throw JsonFormatError("JSON " + where + ": \"" + name + "\" is not a member of " +
                                  type.name);
        }
        if (type.enumUnsigned) {
            // Members above the signed range keep their bits in the 64-bit value.
            std::any number = ReadInteger<std::uint64_t>(json, type, where);
            std::uint64_t value = std::any_cast<std::uint64_t>(number);
            if (value > type.enumMax) {
                throw JsonFormatError("JSON " + where + ": " + json.dump() +
                                      " is outside the range of " + type.name);
            }
            return type.fromInteger(std::int64_t(value));
        }
        std::any number = ReadInteger<std::int64_t>(json, type, where);
        std::int64_t value = std::any_cast<std::int64_t>(number);
        if (value < type.enumMin || (value > 0 && std::uint64_t(value) > type.enumMax)) {
            throw JsonFormatError("JSON " + where + ": " + json.dump() +
                                  " is outside the range of " + type.name);
        }
        return type.fromInteger(value);
    }
    case DataKind::Vector2:
    case DataKind::Vector3:
    case DataKind::Quaternion:
    case DataKind::Color:
    case DataKind::Color32: {
        if (!json.is_object()) Mismatch(where, "an object", json);
        if (type.kind == DataKind::Vector2) {
            return std::any(glm::vec2(Component(json, "x", where), Component(json, "y", where)));
        }
        if (type.kind == DataKind::Vector3) {
            return std::any(glm::vec3(Component(json, "x", where), Component(json, "y", where),
                                      Component(json, "z", where)));
        }
        if (type.kind == DataKind::Quaternion) {
            glm::quat q;
            q.x = Component(json, "x", where);
            q.y = Component(json, "y", where);
            q.z = Component(json, "z", where);
            q.w = Component(json, "w", where);
            return std::any(q);
        }
        float r = Component(json, "r", where), g = Component(json, "g", where),
              b = Component(json, "b", where), a = Component(json, "a", where);
        if (type.kind == DataKind::Color) return std::any(engine::Color(r, g, b, a));
        auto channel = [&](float v, const char* name) {
            if (v < 0 || v > 255 || std::trunc(v) != v) {
                throw JsonFormatError("JSON " + where + "." + name + ": not a channel 0-255");
            }
            return std::uint8_t(v);
        };
        return std::any(
            Color32(channel(r, "r"), channel(g, "g"), channel(b, "b"), channel(a, "a")));
    }
    case DataKind::Map: {
        if (!json.is_object()) Mismatch(where, "an object", json);
        std::any map = type.make();
        for (const auto& [key, item] : json.items()) {
            std::string inner = where + "." + key;
            std::any k;
            try {
                k = DataSerialization::GetValue(CellView(key), type.key);
            } catch (const std::exception& error) {
                throw JsonFormatError("JSON " + inner + ": bad key: " + error.what());
            }
            if (!type.insert(map, std::move(k), FromJson(item, *type.element, inner))) {
                throw JsonFormatError("JSON " + inner + ": the key repeats");
            }
        }
        return map;
    }
    case DataKind::List:
    case DataKind::Array: {
        if (!json.is_array()) Mismatch(where, "an array", json);
        std::any list = type.make();
        std::size_t i = 0;
        for (const auto& item : json) {
            type.append(list,
                        FromJson(item, *type.element, where + "[" + std::to_string(i++) + "]"));
        }
        return list;
    }
    case DataKind::Record: {
        if (!json.is_object()) Mismatch(where, "an object", json);
        std::any record = type.make();
        void* object = type.object(record);
        for (const MemberInfo& member : type.members()) {
            auto it = json.find(member.name);
            if (it == json.end()) continue;
            member.set(object, FromJson(*it, *member.type, where + "." + member.name));
        }
        return record;
    }
    case DataKind::Other:
        return {};
    }
    return {};
}

std::string JsonTools::Dump(const Json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<JsonTools::Json> JsonTools::Parse(std::string_view jsonStr) {
    bool blank = true;
    for (char c : jsonStr)
        blank = blank && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    if (blank) return std::nullopt;
    if (std::size_t at = engine::JsonNestingTooDeepAt(jsonStr)) {
        throw JsonFormatError("JSON " + engine::JsonTextError(at, "").Position(jsonStr) +
                              ": nesting deeper than " + std::to_string(engine::kMaxJsonDepth) +
                              " levels");
    }
    try {
        return Json::parse(jsonStr);
    } catch (const nlohmann::json::parse_error&) {
        throw;
    } catch (const nlohmann::json::exception& e) {
        throw JsonFormatError("JSON: " + engine::JsonReason(e));
    }
}

} // namespace ormek
