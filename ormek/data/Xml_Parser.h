#pragma once
// Reading and writing the XML table text form:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <Root>
//     <Row><Cell>Id</Cell><Cell>Name</Cell></Row>                       header: column names
//     <Row><Cell>Id is Describe</Cell><Cell>Name is Describe</Cell></Row>   description row
//     <Row><Cell>1</Cell><Cell>Red</Cell></Row>                          data rows
//   </Root>
//
// Every child of the document element takes one row position and every child of a row one
// column position, but only "Row" and "Cell" elements are read.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormek/data/DataSerialization.h"
#include "ormek/data/DataType.h"
#include "ormek/data/OrderedMap.h"
#include "ormek/data/XmlDocument.h"
#include "ormek/data/XmlTable.h"

namespace ormek {

class Xml_Parser {
public:
    // Each reader gives false and an empty store (with the exception logged) when the
    // document is malformed or not a table (a data row with more cells than the header, a
    // first child that is not the header row).
    static bool ReadXmlPathToDictionary(const std::string& filePath, XmlColumnStore& store);
    static bool ReadXmlTextToDictionary(std::string_view XmlStr, XmlColumnStore& store);
    static bool ReadXmlToDictionary(const XmlDocument& document, XmlColumnStore& store);

    // Writes one record in the key-value form. The folder of filePath must exist.
    template <Record Value>
    static bool DataToXml(const std::string& filePath, const Value& m_dataMap) {
        std::vector<std::vector<CellText>> rows = {{"Key", "Value"},
                                                   {"Key is Describe", "Value is Describe"}};
        for (const MemberInfo& member : MembersOf<Value>()) {
            rows.push_back(
                {member.name, DataSerialization::GetString(member.get(&m_dataMap), *member.type)});
        }
        return SaveRows(filePath, rows, false);
    }

    // Writes records in the table form, one row per entry in the map's order (the key itself
    // is not written: the records' Id supplies the "Id" column). Creates the folder.
    template <class Key, Record Value>
    static bool DataToXml(const std::string& filePath, const OrderedMap<Key, Value>& m_dataMap) {
        return SaveRows(filePath, TableRows<Value>(m_dataMap), true);
    }
    template <class Key, Record Value>
    static bool DataToXml(const std::string& filePath, const std::map<Key, Value>& m_dataMap) {
        return SaveRows(filePath, TableRows<Value>(m_dataMap), true);
    }

    // The table form text of records in the given order.
    template <Record Value> static std::string RecordsToXmlText(const std::vector<Value>& records) {
        auto rows = HeaderRows<Value>();
        for (const Value& record : records)
            rows.push_back(RecordRow(record));
        return RowsToXmlText(rows);
    }

    // The document text of rows of cells (an absent cell is written empty).
    static std::string RowsToXmlText(const std::vector<std::vector<CellText>>& rows);

private:
    template <Record Value> static std::vector<std::vector<CellText>> HeaderRows() {
        std::vector<std::vector<CellText>> rows(2);
        for (const MemberInfo& member : MembersOf<Value>()) {
            rows[0].push_back(member.name);
            rows[1].push_back(member.name + " is Describe");
        }
        return rows;
    }
    template <Record Value> static std::vector<CellText> RecordRow(const Value& record) {
        std::vector<CellText> row;
        for (const MemberInfo& member : MembersOf<Value>()) {
            row.push_back(DataSerialization::GetString(member.get(&record), *member.type));
        }
        return row;
    }
    template <class Value, class Map>
    static std::vector<std::vector<CellText>> TableRows(const Map& map) {
        auto rows = HeaderRows<Value>();
        for (const auto& [key, record] : map)
            rows.push_back(RecordRow(record));
        return rows;
    }
    static bool SaveRows(const std::string& filePath,
                         const std::vector<std::vector<CellText>>& rows, bool createFolder);
};

} // namespace ormek
