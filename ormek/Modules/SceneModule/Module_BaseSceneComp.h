#pragma once
// The base of a module's scene components: the concrete scene names its engine scene, builds
// and tears down its content in routines, and sets Process as those routines advance.
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/SceneModule/ISceneLoadCompBase.h"

namespace ormek {

template <class C> class Module_BaseSceneComp : public ModelCompBase<C>, public ISceneLoadCompBase {
public:
    float Process = 0;

    float GetProcess() override { return Process; }
};

} // namespace ormek
