#pragma once
// Text keys to display strings in the selected one of eight languages. The strings come from
// the table "LanguageTable" of the module's bundle "Data". Switching the language tells every
// subscriber, so live texts (the Language component) rewrite themselves at once.
//
//   Manager_ManagerModel::Instance()->StartModule<LanguageModule>({}, {LanguageType::EN});
//   LanguageModule::Instance()->GetStatement("Gold inadequate");   // "Not enough coins"
//   LanguageModule::Instance()->ChanageLanguage(LanguageType::RU);  // every Language text
//
// Main thread only.
#include <memory>
#include <string>

#include "ormek/Event.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/LanguageModule/LanguageType.h"
#include "ormek/Modules/LanguageModule/Language_Data_Comp.h"

namespace ormek {

// Subscribers of a language change; Add returns the id that Remove takes.
using LanguageModule_ChangeLanguage = Event<>;

class LanguageModule : public ManagerContorBase<LanguageModule> {
public:
    LanguageType SelectLanguage = LanguageType::EN;
    std::shared_ptr<Language_Data_Comp> Data_Comp;
    LanguageModule_ChangeLanguage chanagelanguage;

    using ManagerContorBase<LanguageModule>::Load;
    // AGR: exactly one element, the LanguageType to start with. With anything else the error
    // "LanguageModule 启动参数错误，请检查代码" is logged and no table is loaded.
    void Load(const Args& agr) override;

    // The string of KEY in the selected language; the empty string for a key without a row
    // (the table logs it) or a language outside LanguageType.
    std::string GetStatement(const std::string& key);
    // Selects SELECTLANGUAGE, then calls every subscriber in subscription order.
    void ChanageLanguage(LanguageType selectLanguage);
};

} // namespace ormek
