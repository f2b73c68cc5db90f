/*
 * Converts the text of table cells into typed values and back, steered by the kind in a DataType.
 * GetValue and GetString are the two directions; for maps, lists and arrays they split or join the
 * text and call themselves for the parts. The document functions read XML into a store of columns,
 * from which key/value pairs or single rows are taken, and FillRecord passes a row's cells through
 * GetValue into a record's members. Text that does not fit its type mostly throws DataFormatError,
 * but vectors, quaternions and colours fall back to preset components instead.
 */
#include "ormek/data/DataSerialization.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "ormek/data/Xml_Parser.h"

namespace ormek {

namespace {

// A fixed list instead of std::isspace, so the answer does not depend on the locale and a negative
// char is no problem.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the caller's text and is valid as long as that text is.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// N separators give N + 1 pieces, empty ones included: "a,,b" at ',' gives "a", "" and "b", and an
// empty text gives one empty piece. Callers decide what an empty piece means. The pieces are views
// into the text.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return pieces;
}

// Number text in the C locale: blanks around it and a leading '+' are allowed. Values beyond
// the type's range read as infinity (or zero when too small), as the platform's parser does.
template <class F> bool ReadFloat(std::string_view text, F& value) {
    text = Trim(text);
    // std::from_chars does not accept a leading '+', so it is dropped here. A second sign after it
    // keeps the '+' in place, which makes texts such as "+-5" fail below instead of reading as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // On this error from_chars leaves value as it was and does not say whether the number was too
    // large or too small. Reading again in the wider type settles it: "1e39" as a float overflows,
    // reads as a long double, and becomes infinity in the conversion.
    if (error == std::errc::result_out_of_range) {
        long double wide = 0;
        auto [wideStop, wideError] = std::from_chars(text.data(), end, wide);
        if (wideError != std::errc() || wideStop != end) return false;
        value = F(wide);
        return true;
    }
    // Requiring stop == end rejects trailing characters, so "12abc" is not read as 12.
    return error == std::errc() && stop == end;
}

template <class F> F ParseNumber(std::string_view text, const char* kind) {
    F value{};
    if (!ReadFloat(text, value)) {
        throw DataFormatError("the text " + Quoted(text) + " is not a number (" + kind + ")");
    }
    return value;
}

// The text is read as a double first, so an integer cell may hold a fraction or an exponent: "2.5"
// gives 2, "3.5" gives 4 and "1e2" gives 100. The range is tested after rounding.
template <class I> std::any RoundToInteger(std::string_view text, const char* kind) {
    double value = ParseNumber<double>(text, kind);
    // The nearest integer, halves going to the even neighbour (the default rounding mode).
    double rounded = std::nearbyint(value);
    bool inRange;
    // Limits of types under 8 bytes are exact as doubles, so both ends can be inclusive. The
    // 64-bit maxima are not: they would round up to 2^63 and 2^64, which are themselves out of
    // range, hence the literals with a strict upper comparison. NaN fails these comparisons and is
    // reported as out of range too.
    if constexpr (sizeof(I) < 8) {
        inRange = rounded >= double(std::numeric_limits<I>::min()) &&
                  rounded <= double(std::numeric_limits<I>::max());
    } else if constexpr (std::is_signed_v<I>) {
        inRange = rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0;
    } else {
        inRange = rounded >= 0.0 && rounded < 18446744073709551616.0;
    }
    if (!inRange) {
        throw DataFormatError("the value " + Quoted(text) + " is outside the range of " + kind);
    }
    return std::any(I(rounded));
}

bool ParseBoolean(std::string_view text) {
    // The digits must be the whole text, while the words below may have blanks around them and use
    // either case.
    if (text == "0") return false;
    if (text == "1") return true;
    std::string_view trimmed = Trim(text);
    auto equalsIgnoringCase = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char c = a[i];
            // Only a is lowered, so b has to be passed in lower case.
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != b[i]) return false;
        }
        return true;
    };
    if (equalsIgnoringCase(trimmed, "true")) return true;
    if (equalsIgnoringCase(trimmed, "false")) return false;
    throw DataFormatError("the text " + Quoted(text) + " is not a boolean");
}

// A text starting with a digit or a sign is taken as a number, other texts as a member name in its
// exact case. Numbers are tested against enumMin and enumMax but not looked up in enumNames, so
// one without a name can pass.
std::any ParseEnum(std::string_view text, const DataType& type) {
    std::string_view trimmed = Trim(text);
    if (!trimmed.empty() && (std::isdigit(static_cast<unsigned char>(trimmed.front())) ||
                             trimmed.front() == '-' || trimmed.front() == '+')) {
        std::string_view digits = trimmed.front() == '+' ? trimmed.substr(1) : trimmed;
        // A text with '-' is left to the signed reading below, since from_chars does not accept a
        // minus sign for an unsigned type.
        if (type.enumUnsigned && !digits.empty() && digits.front() != '-') {
            // Members above the signed range keep their bits in the 64-bit value.
            std::uint64_t number = 0;
            auto [stop, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (error == std::errc() && stop == digits.data() + digits.size() &&
                number <= type.enumMax) {
                // For example 18446744073709551615 is passed on as -1; GetString casts it back
                // when it writes the number.
                return type.fromInteger(std::int64_t(number));
            }
            throw DataFormatError("the text " + Quoted(text) + " is not a member of " + type.name);
        }
        std::int64_t number = 0;
        auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The test for number < 0 has to come before the cast: -1 as an unsigned value would be
        // 18446744073709551615 and fail against enumMax although enumMin has already admitted it.
        if (error == std::errc() && stop == digits.data() + digits.size() &&
            number >= type.enumMin && (number < 0 || std::uint64_t(number) <= type.enumMax)) {
            return type.fromInteger(number);
        }
    } else if (type.enumNames) {
        for (const auto& member : *type.enumNames) {
            if (member.name == trimmed) return type.fromInteger(member.value);
        }
    }
    throw DataFormatError("the text " + Quoted(text) + " is not a member of " + type.name);
}

// Reads "(a,b,...)" into count floats; see ParseVector2.
template <std::size_t N>
bool ParseComponents(std::string_view text, float (&parts)[N], std::size_t& parsed) {
    // parsed tells the caller how many leading entries of parts hold a value. The others are
    // uninitialised and must not be read, even after a failure.
    parsed = 0;
    text = Trim(text);
    // Up to this length the text cannot hold N numbers between brackets.
    if (text.size() <= 2 * N) return false;
    // The first and last characters are cut off without being looked at. The shortest text that
    // passes the length test has N digits, N - 1 separators and two brackets, 2N + 1 characters:
    // "(1,2)" has 5 and leaves "1,2".
    auto pieces = Split(text.substr(1, text.size() - 2), DataSerialization::DATA_NSPRITER);
    if (pieces.size() != N) return false;
    for (std::size_t i = 0; i < N; ++i) {
        // The numbers before the bad one stay counted, so "(1,x)" ends with parsed at 1. This
        // failure is logged; a wrong length or a wrong number of pieces returns false without a
        // message.
        if (!ReadFloat(pieces[i], parts[i])) {
            engine::Debug::LogException("the text " + Quoted(pieces[i]) + " of " + Quoted(text) +
                                        " is not a number");
            return false;
        }
        ++parsed;
    }
    return true;
}

// The shortest text that reads back to the same value, laid out as "%g" does with a precision
// that keeps every such digit: positional notation unless the decimal exponent is below -4 or
// reaches PRECISION, so 100000 stays "100000" and 0.0001 "0.0001", while 1e+20 keeps its
// exponent.
template <class F> std::string NumberText(F value, int precision) {
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, std::size_t(end - buffer));
    auto e = scientific.find('e');
    if (e == std::string_view::npos) return std::string(scientific); // inf, nan
    int exponent = 0;
    std::string_view digits = scientific.substr(e + 1);
    // The exponent is written with its sign, as in "1e+05", and from_chars would stop at the '+'.
    // A '-' is read as part of the number.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    if (exponent < -4 || exponent >= precision) return std::string(scientific);
    // This overwrites the buffer that scientific looks into, so the scientific text must not be
    // used from here on. The exponent now lies between -4 and precision - 1, which keeps the
    // positional text well within 64 characters.
    auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, std::size_t(fixed.ptr - buffer));
}

// max_digits10 is 9 for float and 17 for double, so the two switch notation at different sizes:
// 1e9 is written "1e+09" as a float but "1000000000" as a double.
std::string FloatText(float value) {
    return NumberText(value, std::numeric_limits<float>::max_digits10);
}

std::string DoubleText(double value) {
    return NumberText(value, std::numeric_limits<double>::max_digits10);
}

// to_chars treats the 8-bit types as numbers, so an int8_t of 65 gives "65" and not a letter. The
// longest 64-bit text has 20 characters.
template <class I> std::string IntegerText(I value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// For kinds that have no value for an absent cell. An empty cell is not absent: it passes here and
// goes on to the parser of its kind.
void RequirePresent(CellView value, const DataType& type) {
    if (!value) throw DataFormatError("a value is missing for " + type.name);
}

} // namespace

// --- single values --------------------------------------------------------------------------

std::any DataSerialization::GetValue(CellView value, const DataType* type) {
    // Without a type the result is an empty std::any. Otherwise the kind decides both how the text
    // is read and what an absent cell means: an empty std::any, zero, an empty list or an
    // exception.
    if (!type) return {};
    switch (type->kind) {
    case DataKind::Text:
        // An absent cell stays distinct from an empty one, which gives an empty string.
        if (!value) return {};
        return std::any(std::string(*value));
    case DataKind::Int8:
    case DataKind::UInt8:
    case DataKind::Int16:
    case DataKind::UInt16:
    case DataKind::Int32:
    case DataKind::UInt32:
    case DataKind::Int64:
    case DataKind::UInt64: {
        if (!value) {
            // Absent text reads as 0.
            std::string zero = "0";
            return GetValue(CellView(zero), type);
        }
        const char* kind = type->name.c_str();
        switch (type->kind) {
        case DataKind::Int8:
            return RoundToInteger<std::int8_t>(*value, kind);
        case DataKind::UInt8:
            return RoundToInteger<std::uint8_t>(*value, kind);
        case DataKind::Int16:
            return RoundToInteger<std::int16_t>(*value, kind);
        case DataKind::UInt16:
            return RoundToInteger<std::uint16_t>(*value, kind);
        case DataKind::Int32:
            return RoundToInteger<std::int32_t>(*value, kind);
        case DataKind::UInt32:
            return RoundToInteger<std::uint32_t>(*value, kind);
        case DataKind::Int64:
            return RoundToInteger<std::int64_t>(*value, kind);
        // The outer labels leave just UInt64 for this branch. An integer kind added above needs
        // its own case here, or it would be read as unsigned 64-bit.
        default:
            return RoundToInteger<std::uint64_t>(*value, kind);
        }
    }
    case DataKind::Float:
        RequirePresent(value, *type);
        return std::any(ParseNumber<float>(*value, "Single"));
    case DataKind::Double:
        RequirePresent(value, *type);
        return std::any(ParseNumber<double>(*value, "Double"));
    case DataKind::Boolean:
        RequirePresent(value, *type);
        return std::any(ParseBoolean(*value));
    case DataKind::Enum:
        RequirePresent(value, *type);
        return ParseEnum(*value, *type);
    case DataKind::Vector2: {
        RequirePresent(value, *type);
        // The return value is ignored, so the zeros set here stand in for components that were not
        // read: "(1,x)" gives (1, 0).
        glm::vec2 result(0);
        ParseVector2(*value, result);
        return std::any(result);
    }
    case DataKind::Vector3: {
        RequirePresent(value, *type);
        glm::vec3 result(0);
        ParseVector3(*value, result);
        return std::any(result);
    }
    case DataKind::Quaternion: {
        RequirePresent(value, *type);
        glm::quat result;
        // Set by hand because a default-constructed glm::quat may be uninitialised or the
        // identity, depending on how GLM is configured.
        result.x = result.y = result.z = result.w = 0;
        ParseQuaternion(*value, result);
        return std::any(result);
    }
    case DataKind::Color: {
        RequirePresent(value, *type);
        // Unlike the vectors, a colour that fails halfway keeps none of its channels and stays
        // clear.
        engine::Color result = engine::Color::clear();
        ParseColor(*value, result);
        return std::any(result);
    }
    case DataKind::Map: {
        std::any map = type->make();
        for (auto& [key, text] : ParseMap(value)) {
            std::any k = GetValue(CellView(key), type->key);
            std::any v = GetValue(CellView(text), type->element);
            // ParseMap has already refused equal key texts. This catches different texts that read
            // as the same key, such as "1" and "01" for an integer key.
            if (!type->insert(map, std::move(k), std::move(v))) {
                throw DataFormatError("the map key " + Quoted(key) + " repeats");
            }
        }
        return map;
    }
    case DataKind::List: {
        std::any list = type->make();
        // An absent cell yields no pieces and so an empty list, whereas the Array case below gives
        // an empty std::any.
        for (const auto& piece : ParseList(value)) {
            type->append(list, GetValue(CellView(piece), type->element));
        }
        return list;
    }
    case DataKind::Array: {
        auto pieces = ParseArray(value);
        if (!pieces) return {};
        std::any array = type->make();
        for (const auto& piece : *pieces) {
            // An empty piece is passed on as absent, so the element type decides: an integer item
            // becomes 0, a float item throws.
            type->append(array, GetValue(piece ? CellView(*piece) : std::nullopt, type->element));
        }
        return array;
    }
    // These kinds are not read from text. Color32 can still be written by GetString, while Color
    // is the reverse: readable here and without a text there.
    case DataKind::Color32:
    case DataKind::Record:
    case DataKind::Other:
        return {};
    }
    return {};
}

std::optional<std::string> DataSerialization::GetString(const std::any& value,
                                                        const DataType& type) {
    // The std::any must hold exactly the C++ type that belongs to the kind; std::any_cast does not
    // convert and throws std::bad_any_cast on a mismatch.
    if (!value.has_value()) return std::nullopt;
    switch (type.kind) {
    case DataKind::Text:
        return std::any_cast<const std::string&>(value);
    case DataKind::Int8:
        return IntegerText(std::any_cast<std::int8_t>(value));
    case DataKind::UInt8:
        return IntegerText(std::any_cast<std::uint8_t>(value));
    case DataKind::Int16:
        return IntegerText(std::any_cast<std::int16_t>(value));
    case DataKind::UInt16:
        return IntegerText(std::any_cast<std::uint16_t>(value));
    case DataKind::Int32:
        return IntegerText(std::any_cast<std::int32_t>(value));
    case DataKind::UInt32:
        return IntegerText(std::any_cast<std::uint32_t>(value));
    case DataKind::Int64:
        return IntegerText(std::any_cast<std::int64_t>(value));
    case DataKind::UInt64:
        return IntegerText(std::any_cast<std::uint64_t>(value));
    case DataKind::Float:
        return FloatText(std::any_cast<float>(value));
    case DataKind::Double:
        return DoubleText(std::any_cast<double>(value));
    case DataKind::Boolean:
        return std::any_cast<bool>(value) ? "True" : "False";
    case DataKind::Enum: {
        std::int64_t number = type.toInteger(value);
        if (type.enumNames) {
            // When two members share a value, the one listed first gives the name. A value without
            // a name is written as its number, which ParseEnum reads back if it is in range.
            for (const auto& member : *type.enumNames) {
                if (member.value == number) return member.name;
            }
        }
        // Values above the signed range are held as negative numbers; the cast restores them, so
        // -1 is written as 18446744073709551615.
        if (type.enumUnsigned) return IntegerText(std::uint64_t(number));
        return IntegerText(number);
    }
    case DataKind::Vector2:
        return Vector2ToString(std::any_cast<const glm::vec2&>(value));
    case DataKind::Vector3:
        return Vector3ToString(std::any_cast<const glm::vec3&>(value));
    case DataKind::Quaternion:
        return QuaternionToString(std::any_cast<const glm::quat&>(value));
    case DataKind::Color32:
        return Color32ToString(std::any_cast<const Color32&>(value));
    case DataKind::Map:
        return MapToString(value, type);
    case DataKind::List:
    case DataKind::Array:
        return ListToString(value, type);
    case DataKind::Color:
    case DataKind::Record:
    case DataKind::Other:
        return std::nullopt;
    }
    return std::nullopt;
}

bool DataSerialization::ParseVector2(std::string_view text, glm::vec2& result) {
    float parts[2];
    std::size_t parsed = 0;
    bool ok = ParseComponents(text, parts, parsed);
    // Only components that were read are copied, so the rest of result keeps what the caller put
    // there, also when this returns false.
    for (std::size_t i = 0; i < parsed; ++i)
        result[int(i)] = parts[i];
    return ok;
}

bool DataSerialization::ParseVector3(std::string_view text, glm::vec3& result) {
    float parts[3];
    std::size_t parsed = 0;
    bool ok = ParseComponents(text, parts, parsed);
    for (std::size_t i = 0; i < parsed; ++i)
        result[int(i)] = parts[i];
    return ok;
}

bool DataSerialization::ParseQuaternion(std::string_view text, glm::quat& result) {
    float parts[4];
    std::size_t parsed = 0;
    bool ok = ParseComponents(text, parts, parsed);
    // The targets are named one by one because the order of a glm::quat's components in memory
    // depends on GLM's configuration, while the text has w last.
    float* targets[4] = {&result.x, &result.y, &result.z, &result.w};
    for (std::size_t i = 0; i < parsed; ++i)
        *targets[i] = parts[i];
    return ok;
}

bool DataSerialization::ParseColor(std::string_view text, engine::Color& result) {
    float parts[4];
    std::size_t parsed = 0;
    if (!ParseComponents(text, parts, parsed)) return false;
    // The cell holds channels on a 0 to 255 scale: 255 becomes 1 and 51 becomes 0.2. Values beyond
    // that range are not clamped.
    result = {parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
    return true;
}

OrderedMap<std::string, std::string> DataSerialization::ParseMap(CellView Value) {
    if (!Value) throw DataFormatError("a map text is missing");
    OrderedMap<std::string, std::string> map;
    for (std::string_view piece : Split(*Value, DATA_FSPRITER)) {
        auto parts = Split(piece, KEY_VALUE_SPRITER);
        // An empty piece has no separator either, so an empty map text throws, as does a text
        // ending in an entry separator.
        if (parts.size() < 2) {
            throw DataFormatError("the map entry " + Quoted(piece) + " has no '" +
                                  KEY_VALUE_SPRITER + "'");
        }
        // Key and value are taken untrimmed, and whatever follows a second key separator in the
        // entry is ignored.
        if (!map.emplace(std::string(parts[0]), std::string(parts[1])).second) {
            throw DataFormatError("the map key " + Quoted(parts[0]) + " repeats");
        }
    }
    return map;
}

std::vector<std::string> DataSerialization::ParseList(CellView strList, char listSpriter) {
    std::vector<std::string> list;
    if (!strList) return list;
    for (std::string_view piece : Split(Trim(*strList), listSpriter)) {
        piece = Trim(piece);
        // Empty and blank pieces are dropped, so positions can shift: with ',' as separator "a,,b"
        // gives two items. ParseArray keeps the gap and gives three.
        if (!piece.empty()) list.emplace_back(piece);
    }
    return list;
}

std::optional<std::vector<CellText>> DataSerialization::ParseArray(CellView strList,
                                                                   char listSpriter) {
    // Tested before trimming: a cell of blanks alone is not empty here and gives an array with one
    // absent item.
    if (!strList || strList->empty()) return std::nullopt;
    std::vector<CellText> array;
    for (std::string_view piece : Split(Trim(*strList), listSpriter)) {
        // Tested before the piece is trimmed, so nothing between two separators is an absent item,
        // but blanks between them give an empty string.
        if (piece.empty())
            array.emplace_back(std::nullopt);
        else
            array.emplace_back(std::string(Trim(piece)));
    }
    return array;
}

// The components are written bare, with no brackets around them.
std::string DataSerialization::Vector2ToString(const glm::vec2& value) {
    return FloatText(value.x) + DATA_NSPRITER + FloatText(value.y);
}

std::string DataSerialization::Vector3ToString(const glm::vec3& value) {
    return FloatText(value.x) + DATA_NSPRITER + FloatText(value.y) + DATA_NSPRITER +
           FloatText(value.z);
}

std::string DataSerialization::QuaternionToString(const glm::quat& value) {
    return FloatText(value.x) + DATA_NSPRITER + FloatText(value.y) + DATA_NSPRITER +
           FloatText(value.z) + DATA_NSPRITER + FloatText(value.w);
}

std::string DataSerialization::Color32ToString(const Color32& value) {
    return IntegerText(int(value.r)) + DATA_NSPRITER + IntegerText(int(value.g)) + DATA_NSPRITER +
           IntegerText(int(value.b)) + DATA_NSPRITER + IntegerText(int(value.a));
}

std::string DataSerialization::MapToString(const std::any& map, const DataType& type) {
    std::string text;
    bool first = true;
    // Entries come in the order forEachPair visits them. A key or value without a text form leaves
    // its place empty, but the separators are still written. Separators inside a key or value are
    // not escaped.
    type.forEachPair(map, [&](const std::any& key, const std::any& value) {
        if (!first) text += DATA_FSPRITER;
        first = false;
        text += GetString(key, *type.key).value_or("");
        text += KEY_VALUE_SPRITER;
        text += GetString(value, *type.element).value_or("");
    });
    return text;
}

std::string DataSerialization::ListToString(const std::any& list, const DataType& type) {
    std::string text;
    bool first = true;
    type.forEach(list, [&](const std::any& item) {
        if (!first) text += DATA_FSPRITER;
        first = false;
        text += GetString(item, *type.element).value_or("");
    });
    return text;
}

// --- documents ------------------------------------------------------------------------------

bool DataSerialization::ReadStore(std::string_view XmlStr, XmlColumnStore& store) {
    return Xml_Parser::ReadXmlTextToDictionary(XmlStr, store);
}

const std::vector<CellText>& DataSerialization::Column(const XmlColumnStore& store,
                                                       const std::string& name) {
    // A missing column throws instead of counting as empty. The returned reference points into
    // store and lasts as long as the store does.
    auto it = store.find(name);
    if (it == store.end()) throw DataFormatError("the document has no column " + Quoted(name));
    return it->second;
}

XmlRow DataSerialization::RowAt(const XmlColumnStore& store, std::size_t slot) {
    XmlRow row;
    row.reserve(store.size());
    for (const auto& [name, cells] : store) {
        // Columns may differ in length. A column too short for this slot gives an absent cell, so
        // the row still has an entry for each column in the store.
        row.insert_or_assign(name, slot < cells.size() ? cells[slot] : std::nullopt);
    }
    return row;
}

void DataSerialization::AssemblyData(const XmlColumnStore& store, XmlKeyValues& map) {
    // Both columns are fetched before the loop, so a document that lacks one of them throws before
    // map is changed.
    const auto& keys = Column(store, "Key");
    const auto& values = Column(store, "Value");
    // Pairs start at slot 2, so a Key column of 5 cells gives 3 pairs. The Key column sets the
    // count: missing values are stored as absent and surplus ones ignored. If a row throws, the
    // pairs added before it stay in map.
    for (std::size_t i = 2; i < keys.size(); ++i) {
        if (!keys[i]) throw DataFormatError("row " + std::to_string(i) + " has no Key");
        CellText value = i < values.size() ? values[i] : std::nullopt;
        if (!map.emplace(*keys[i], std::move(value)).second) {
            throw DataFormatError("the key " + Quoted(*keys[i]) + " repeats");
        }
    }
}

bool DataSerialization::DataFileReadForXmlStr(std::string_view XmlStr, XmlKeyValues& map) {
    XmlColumnStore store;
    // Two kinds of failure leave here differently: a text the reader refuses returns false with
    // map untouched, while missing columns and bad or repeated keys throw DataFormatError.
    if (!ReadStore(XmlStr, store)) return false;
    AssemblyData(store, map);
    return true;
}

XmlKeyValues DataSerialization::ArrayDataForXmlStr(std::string_view XmlStr) {
    XmlKeyValues map;
    // The result is dropped, so an unreadable document and one without pairs both give an empty
    // map. A DataFormatError still reaches the caller.
    DataFileReadForXmlStr(XmlStr, map);
    return map;
}

OrderedMap<std::string, XmlRow> DataSerialization::TableDataForXmlStr(std::string_view XmlStr) {
    OrderedMap<std::string, XmlRow> map;
    DataFileReadForXmlStr(XmlStr, map);
    return map;
}

// record must point to an object of the type that members describes, since the void pointer hides
// a mismatch. A throw partway leaves the earlier members already set.
void DataSerialization::FillRecord(void* record, const std::vector<MemberInfo>& members,
                                   const XmlRow& row) {
    for (const MemberInfo& member : members) {
        auto it = row.find(member.name);
        // A member without a column keeps its present value. A column whose cell is absent does
        // not skip: GetValue gets the absent cell, which sets an integer member to 0 and throws
        // for a float.
        if (it == row.end()) continue;
        const CellText& text = it->second;
        member.set(record, GetValue(text ? CellView(*text) : std::nullopt, member.type));
    }
}

// Logs and returns; whether to stop or go on after the error is left to the caller.
void DataSerialization::LogFormatError(const std::string& typeName, const std::exception& error) {
    engine::Debug::LogError("FormatData Error: " + typeName + "  " + error.what());
}

} // namespace ormek
