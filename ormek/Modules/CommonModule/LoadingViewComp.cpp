/*
 * Loads the busy view and hides it at once; without a view object, load end is not reported.
 */
#include "ormek/Modules/CommonModule/LoadingViewComp.h"

#include "ormek/Modules/CommonModule/CommonModule.h"

namespace ormek {

void LoadingViewComp::Load(ModelBase* module, const Args&) {
    Model_BaseViewComp<CommonModule>::Load(module, {std::string("LoadingView"), UILevel::HightUI});
    if (!UIGameobject) return;
    Hide();
    ModelCompBase<>::LoadEnd();
}

} // namespace ormek
