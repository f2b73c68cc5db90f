/*
 * Runs the base load first, then has the manager create and register the view, and raises it last,
 * because SetViewToTop ignores a view that is not listed.
 */
#include "ormek/Modules/ViewManagerModule/Module_BaseViewComp.h"

#include "engine/core/Prefab.h"
#include "ormek/Module_ResourceComp.h"

namespace ormek {

void Module_BaseViewComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<>::Load(module, agr);
    auto* manager = ViewManagerModule::Instance();
    if (!manager) return;
    UIGameobject = manager->CreateView(
        this, module->LoadAsset<engine::Prefab>("Prefab", viewargs::Text(agr, 0)));
    if (!UIGameobject) return;
    manager->SetViewToTop(this);
}

} // namespace ormek
