#pragma once
// The layer that tips appear on: the empty template "MessageTipls" on the high UI layer. It
// stays visible; each tip is a child that removes itself after its time.
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"

namespace ormek {

class CommonModule;
extern template class ModelCompBase<CommonModule>;

class TipsViewComp : public Model_BaseViewComp<CommonModule> {
public:
    void Load(ModelBase* module, const Args& agr) override;
};

} // namespace ormek
