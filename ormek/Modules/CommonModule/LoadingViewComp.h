#pragma once
// The busy view callers show around slow work: the template "LoadingView" of the common
// module on the high UI layer, covering the screen. It starts hidden.
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"

namespace ormek {

class CommonModule;
extern template class ModelCompBase<CommonModule>;

class LoadingViewComp : public Model_BaseViewComp<CommonModule> {
public:
    void Load(ModelBase* module, const Args& agr) override;
};

} // namespace ormek
