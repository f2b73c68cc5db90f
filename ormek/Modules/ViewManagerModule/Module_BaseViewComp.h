#pragma once
// A view owned by any module (typed only as ModelBase): it always creates its scene object
// from a template of its owner's bundle "Prefab", in the layer ShowLevel (LowUI unless the
// concrete view sets another before loading), and leaves the object's rendering layer alone.
//
// Load arguments: [0] the template name.
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/ViewManagerModule/ViewCompBase.h"

namespace ormek {

class Module_BaseViewComp : public ViewCompBase<ModelCompBase<>> {
public:
    // Creates the view (the manager logs a missing template) and puts it on top of its layer.
    // The concrete view then finds its widgets and reports load end itself.
    void Load(ModelBase* module, const Args& agr) override;
};

} // namespace ormek
