#pragma once
// One row of the language table: a text key (Id) and its display string in every language.
#include <string>

#include "ormek/Modules/LanguageModule/LanguageType.h"
#include "ormek/data/ConfigDataBase.h"
#include "ormek/data/DataType.h"

namespace ormek {

class Statement : public ConfigDataBase<std::string> {
public:
    std::string ZH;
    std::string EN;
    std::string HI;
    std::string ES;
    std::string ID;
    std::string VI;
    std::string RU;
    std::string JA;

    // The string of LANGUAGE; the empty string for a value outside LanguageType. The fields
    // are declared in another order than the enumeration, so this goes by name, not position.
    const std::string& Get(LanguageType language) const;

    static void DescribeMembers(MemberTable<Statement>& m) {
        m.Field("Id", &Statement::Id)
            .Field("ZH", &Statement::ZH)
            .Field("EN", &Statement::EN)
            .Field("HI", &Statement::HI)
            .Field("ES", &Statement::ES)
            .Field("ID", &Statement::ID)
            .Field("VI", &Statement::VI)
            .Field("RU", &Statement::RU)
            .Field("JA", &Statement::JA);
    }
};

} // namespace ormek
