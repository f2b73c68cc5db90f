#pragma once
// Table types by name, so that the asset loader builds game tables without knowing them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Asset.h"

namespace ormek {

// Builds a table from the XML table text form.
using TableFactory = std::function<std::shared_ptr<engine::Asset>(std::string_view xmlText)>;

void RegisterTableFactory(const std::string& typeName, TableFactory factory);
bool IsTableTypeRegistered(const std::string& typeName);
// Forgets every registration (tests).
void ClearTableTypes();

// The table of the registered type typeName read from xmlText and named assetName. Unknown
// types give nullptr with a logged error; rows that do not convert are logged and left out.
std::shared_ptr<engine::Asset> CreateTable(const std::string& typeName,
                                           const std::string& assetName, std::string_view xmlText);

// Registers T (a ConfigTableDataBase type) under typeName.
template <class T> void RegisterTableType(const std::string& typeName) {
    RegisterTableFactory(typeName, [](std::string_view xmlText) -> std::shared_ptr<engine::Asset> {
        auto table = std::make_shared<T>();
        table->ReadXml(xmlText);
        return table;
    });
}

} // namespace ormek
