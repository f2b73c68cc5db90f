/*
 * Moves State through a component's life and sets or clears its owning module, which is told when
 * loading ends.
 */
#include "ormek/ModelCompBase.h"

#include "ormek/ModelBase.h"

namespace ormek {

void ModelCompBase<void>::Load(ModelBase* module, const Args&) {
    MyModule = module;
    State = ModelCompBaseState::Loading;
}

void ModelCompBase<void>::LoadEnd() {
    State = ModelCompBaseState::LoadEnd;
    // State must already be LoadEnd here, as the module checks this component too.
    if (MyModule) MyModule->LoadEnd();
}

void ModelCompBase<void>::Start(const Args&) {
    State = ModelCompBaseState::Start;
}

void ModelCompBase<void>::Close() {
    MyModule = nullptr;
    State = ModelCompBaseState::Close;
}

} // namespace ormek
