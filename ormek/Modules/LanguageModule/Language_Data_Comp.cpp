/*
 * Fetches the language table as the component loads; with a null module the table stays null, yet
 * the end of loading is still reported.
 */
#include "ormek/Modules/LanguageModule/Language_Data_Comp.h"

#include "ormek/ModelBase.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"

namespace ormek {

void Language_Data_Comp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<LanguageModule>::Load(module, agr);
    if (module) Languages = module->LoadAsset<LanguageTable>("Data", "LanguageTable");
    ModelCompBase<>::LoadEnd();
}

} // namespace ormek
