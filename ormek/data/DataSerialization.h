#pragma once
// Cell text to typed values and back, and records from the XML table text form, by member
// name through the records' member tables (see DataType.h).
//
// Reading failures of the XML layer give false and an empty result; conversion failures of
// the Format... operations are logged once per call as "FormatData Error: <type>  <reason>"
// and the result built so far is returned. GetValue throws DataFormatError for bad text.
#include <any>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "engine/core/Debug.h"
#include "ormek/data/Color32.h"
#include "ormek/data/DataChangeTools.h"
#include "ormek/data/DataType.h"
#include "ormek/data/OrderedMap.h"
#include "ormek/data/XmlTable.h"

namespace ormek {

// Cell text that does not convert to the wanted kind.
class DataFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A cell text to convert: std::nullopt is absent text.
using CellView = std::optional<std::string_view>;

class DataSerialization {
public:
    static constexpr char KEY_VALUE_SPRITER = ':'; // between key and value of a map entry
    static constexpr char DATA_FSPRITER = '|';     // between list, array and map entries
    static constexpr char DATA_NSPRITER = ',';     // between vector and colour components

    // --- documents to maps ---------------------------------------------------------------

    // Key-value form. False when the document does not read; a missing "Key" or "Value"
    // column or a repeated key throws.
    static bool DataFileReadForXmlStr(std::string_view XmlStr, XmlKeyValues& map);
    // Table form keyed by the "Id" column (a later row replaces an earlier one).
    template <class Key>
    static bool DataFileReadForXmlStr(std::string_view XmlStr, OrderedMap<Key, XmlRow>& map);
    // Grouped table form: every row of a key, in row order.
    template <class Key>
    static bool DataFileReadForXmlStr(std::string_view XmlStr,
                                      OrderedMap<Key, std::vector<XmlRow>>& map);

    static void AssemblyData(const XmlColumnStore& store, XmlKeyValues& map);
    template <class Key>
    static void AssemblyData(const XmlColumnStore& store, OrderedMap<Key, XmlRow>& map);
    template <class Key>
    static void AssemblyData(const XmlColumnStore& store,
                             OrderedMap<Key, std::vector<XmlRow>>& map);

    // The key-value form; an empty map when the document does not read.
    static XmlKeyValues ArrayDataForXmlStr(std::string_view XmlStr);
    // The table form keyed by the Id text.
    static OrderedMap<std::string, XmlRow> TableDataForXmlStr(std::string_view XmlStr);

    // --- documents to records ------------------------------------------------------------

    // One record from the key-value form.
    template <Record T> static T FormatDataForXmlStr(std::string_view XmlStr);
    // Records from the table form by Id.
    template <class Key, Record T>
    static OrderedMap<Key, T> FormatDataForXmlStr(std::string_view XmlStr);
    // Records from the table form, the rows sharing an Id grouped in row order.
    template <class Key, Record T>
    static OrderedMap<Key, std::vector<T>> FormatListDataForXmlStr(std::string_view XmlStr);
    // Every data row as a record, in row order (rows sharing an Id included), appended to
    // records. False (with the "FormatData Error: " line for conversions) when reading stops.
    template <Record T>
    static bool FormatRowsForXmlStr(std::string_view XmlStr, std::vector<T>& records);

    // Sets each member of the record that has a column of exactly its name.
    static void FillRecord(void* record, const std::vector<MemberInfo>& members, const XmlRow& row);

    // --- single values ----------------------------------------------------------------------

    // Cell text to a value of type (empty: "nothing"); no type gives nothing.
    static std::any GetValue(CellView value, const DataType* type);
    template <class T> static T GetValue(CellView value) {
        std::any result = GetValue(value, &TypeOf<T>());
        return result.has_value() ? std::any_cast<T>(std::move(result)) : T{};
    }
    // A value to cell text; nothing for kinds without a text form.
    static std::optional<std::string> GetString(const std::any& value, const DataType& type);
    template <class T> static std::optional<std::string> GetString(const T& value) {
        return GetString(std::any(value), TypeOf<T>());
    }

    // "(x,y)" style texts. False when the text is too short, has the wrong number of parts or
    // a part does not read (logged); parts read before a bad one stay in result.
    static bool ParseVector2(std::string_view text, glm::vec2& result);
    static bool ParseVector3(std::string_view text, glm::vec3& result);
    static bool ParseQuaternion(std::string_view text, glm::quat& result);
    // Channels on the 0-255 scale; result stays transparent black unless all four read.
    static bool ParseColor(std::string_view text, engine::Color& result);
    // "k:v|k:v"; absent text, a piece without ':' or a repeated key throws.
    static OrderedMap<std::string, std::string> ParseMap(CellView Value);
    // Trimmed non-empty pieces; blank or absent text gives an empty list.
    static std::vector<std::string> ParseList(CellView strList, char listSpriter = DATA_FSPRITER);
    // One slot per piece (an empty piece is absent); absent or empty text gives no array.
    static std::optional<std::vector<CellText>> ParseArray(CellView strList,
                                                           char listSpriter = DATA_FSPRITER);

    static std::string Vector2ToString(const glm::vec2& value);
    static std::string Vector3ToString(const glm::vec3& value);
    static std::string QuaternionToString(const glm::quat& value);
    static std::string Color32ToString(const Color32& value);
    static std::string MapToString(const std::any& map, const DataType& type);
    static std::string ListToString(const std::any& list, const DataType& type);
    template <class M> static std::string MapToString(const M& map) {
        return MapToString(std::any(map), TypeOf<M>());
    }
    template <class L> static std::string ListToString(const L& list) {
        return ListToString(std::any(list), TypeOf<L>());
    }

    // The same as DataChangeTools.
    template <class T> static std::vector<std::uint8_t> StructToBytes(const T& structure) {
        return DataChangeTools::StructToBytes(structure);
    }
    template <class T> static T ByteaToStruct(std::span<const std::uint8_t> bytes) {
        return DataChangeTools::ByteaToStruct<T>(bytes);
    }

    // Logs the "FormatData Error: " line of a conversion failure.
    static void LogFormatError(const std::string& typeName, const std::exception& error);

private:
    static bool ReadStore(std::string_view XmlStr, XmlColumnStore& store);
    static const std::vector<CellText>& Column(const XmlColumnStore& store,
                                               const std::string& name);
    static XmlRow RowAt(const XmlColumnStore& store, std::size_t slot);
    template <class Key> static Key KeyOf(const CellText& text, std::size_t slot);
    template <Record T> static T RecordOf(const XmlRow& row) {
        T record{};
        FillRecord(&record, MembersOf<T>(), row);
        return record;
    }
};

template <class Key> Key DataSerialization::KeyOf(const CellText& text, std::size_t slot) {
    // An absent Id cannot be a text key; for number keys it reads as 0.
    if constexpr (std::is_same_v<Key, std::string>) {
        if (!text) {
            throw DataFormatError("row " + std::to_string(slot) + " has no Id");
        }
    }
    return GetValue<Key>(text ? CellView(*text) : std::nullopt);
}

template <class Key>
void DataSerialization::AssemblyData(const XmlColumnStore& store, OrderedMap<Key, XmlRow>& map) {
    const auto& ids = Column(store, "Id");
    for (std::size_t i = 2; i < ids.size(); ++i) {
        map.insert_or_assign(KeyOf<Key>(ids[i], i), RowAt(store, i));
    }
}

template <class Key>
void DataSerialization::AssemblyData(const XmlColumnStore& store,
                                     OrderedMap<Key, std::vector<XmlRow>>& map) {
    const auto& ids = Column(store, "Id");
    for (std::size_t i = 2; i < ids.size(); ++i) {
        map[KeyOf<Key>(ids[i], i)].push_back(RowAt(store, i));
    }
}

template <class Key>
bool DataSerialization::DataFileReadForXmlStr(std::string_view XmlStr,
                                              OrderedMap<Key, XmlRow>& map) {
    XmlColumnStore store;
    if (!ReadStore(XmlStr, store)) return false;
    AssemblyData(store, map);
    return true;
}

template <class Key>
bool DataSerialization::DataFileReadForXmlStr(std::string_view XmlStr,
                                              OrderedMap<Key, std::vector<XmlRow>>& map) {
    XmlColumnStore store;
    if (!ReadStore(XmlStr, store)) return false;
    AssemblyData(store, map);
    return true;
}

template <Record T> T DataSerialization::FormatDataForXmlStr(std::string_view XmlStr) {
    T result{};
    try {
        XmlKeyValues values;
        if (!DataFileReadForXmlStr(XmlStr, values)) return result;
        for (const MemberInfo& member : MembersOf<T>()) {
            auto it = values.find(member.name);
            if (it == values.end()) continue;
            const CellText& text = it->second;
            member.set(&result, GetValue(text ? CellView(*text) : std::nullopt, member.type));
        }
    } catch (const std::exception& error) {
        LogFormatError(TypeOf<T>().name, error);
    }
    return result;
}

template <class Key, Record T>
OrderedMap<Key, T> DataSerialization::FormatDataForXmlStr(std::string_view XmlStr) {
    OrderedMap<Key, T> result;
    try {
        OrderedMap<Key, XmlRow> rows;
        if (!DataFileReadForXmlStr(XmlStr, rows)) return result;
        result.reserve(rows.size());
        for (const auto& [key, row] : rows)
            result.insert_or_assign(key, RecordOf<T>(row));
    } catch (const std::exception& error) {
        LogFormatError(TypeOf<T>().name, error);
    }
    return result;
}

template <class Key, Record T>
OrderedMap<Key, std::vector<T>>
DataSerialization::FormatListDataForXmlStr(std::string_view XmlStr) {
    OrderedMap<Key, std::vector<T>> result;
    try {
        OrderedMap<Key, std::vector<XmlRow>> groups;
        if (!DataFileReadForXmlStr(XmlStr, groups)) return result;
        for (const auto& [key, rows] : groups) {
            std::vector<T> records;
            for (const XmlRow& row : rows)
                records.push_back(RecordOf<T>(row));
            result.insert_or_assign(key, std::move(records));
        }
    } catch (const std::exception& error) {
        LogFormatError(TypeOf<T>().name, error);
    }
    return result;
}

template <Record T>
bool DataSerialization::FormatRowsForXmlStr(std::string_view XmlStr, std::vector<T>& records) {
    try {
        XmlColumnStore store;
        if (!ReadStore(XmlStr, store)) return false;
        std::size_t slots = store.empty() ? 0 : store.begin()->second.size();
        for (std::size_t i = 2; i < slots; ++i) {
            XmlRow row = RowAt(store, i);
            bool any = false;
            for (const auto& [name, text] : row)
                any = any || text.has_value();
            // Positions taken by comments or other non-row children hold no cells.
            if (!any) continue;
            records.push_back(RecordOf<T>(row));
        }
        return true;
    } catch (const std::exception& error) {
        LogFormatError(TypeOf<T>().name, error);
        return false;
    }
}

} // namespace ormek
