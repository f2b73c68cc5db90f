/*
 * Loads the tips view through the base view component and reports load end only when its UI object
 * exists.
 */
#include "ormek/Modules/CommonModule/TipsViewComp.h"

#include "ormek/Modules/CommonModule/CommonModule.h"

namespace ormek {

void TipsViewComp::Load(ModelBase* module, const Args&) {
    Model_BaseViewComp<CommonModule>::Load(module, {std::string("MessageTipls"), UILevel::HightUI});
    if (UIGameobject) ModelCompBase<>::LoadEnd();
}

} // namespace ormek
