#include "ormek/Modules/LanguageModule/LanguageModule.h"

#include <cstdint>

#include "engine/core/Debug.h"
#include "ormek/Module_ResourceComp.h"

namespace ormek {

namespace {
// The start language from the argument array: a LanguageType, or its number from script code.
bool ReadLanguage(const Args& agr, LanguageType& out) {
    if (agr.size() != 1) return false;
    if (auto* l = std::any_cast<LanguageType>(&agr[0])) {
        out = *l;
        return true;
    }
    if (auto* n = std::any_cast<int32_t>(&agr[0])) {
        out = LanguageType(*n);
        return true;
    }
    return false;
}
} // namespace

void LanguageModule::Load(const Args& agr) {
    // The module has no components yet, so it reaches LoadEnd here and its start is scheduled;
    // the components below load at once as they are added.
    ManagerContorBase<LanguageModule>::Load(agr);
    if (!ReadLanguage(agr, SelectLanguage)) {
        engine::Debug::LogError("LanguageModule 启动参数错误，请检查代码");
        return;
    }
    ResourceComp = AddComp<Module_ResourceComp>();
    Data_Comp = AddComp<Language_Data_Comp>();
}

std::string LanguageModule::GetStatement(const std::string& key) {
    LanguageTable* table = Data_Comp ? Data_Comp->Languages.get() : nullptr;
    if (!table) {
        engine::Debug::LogError("LanguageModule No LanguageTable:" + key);
        return {};
    }
    const Statement* row = table->GetData(key);
    return row ? row->Get(SelectLanguage) : std::string();
}

void LanguageModule::ChanageLanguage(LanguageType selectLanguage) {
    SelectLanguage = selectLanguage;
    chanagelanguage.Invoke();
}

} // namespace ormek
