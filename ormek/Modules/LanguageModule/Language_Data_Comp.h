#pragma once
// The language module's table, loaded once from the module's bundle "Data" while the module
// loads and kept for the life of the process.
#include <memory>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/LanguageModule/LanguageTable.h"

namespace ormek {

class LanguageModule;

class Language_Data_Comp : public ModelCompBase<LanguageModule> {
public:
    // The loaded table; nullptr when it could not be loaded (the resources said why).
    std::shared_ptr<LanguageTable> Languages;

    // Loads "LanguageTable" through the module's resource component; reports load end at once.
    void Load(ModelBase* module, const Args& agr) override;
};

} // namespace ormek
