#pragma once
// The language table: statements looked up by text key. It is the data table asset
// "LanguageTable" of the language module's bundle "Data", in the XML table form with the
// columns Id, ZH, EN, HI, ES, ID, VI, RU, JA; bundles build it under the table type
// "LanguageTable".
#include <string>

#include "ormek/Modules/LanguageModule/Statement.h"
#include "ormek/data/ConfigTableDataBase.h"

namespace ormek {

class LanguageTable : public ConfigTableDataBase<std::string, Statement> {
public:
    using ConfigTableDataBase<std::string, Statement>::ConfigTableDataBase;
};

} // namespace ormek
