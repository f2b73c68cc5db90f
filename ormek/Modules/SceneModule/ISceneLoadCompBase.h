#pragma once
// A scene as the scene module sees it: the engine scene it shows, a routine that builds its
// content once the engine has activated it, one that tears the content down before the next
// scene loads, and the progress (0 to 1) of whichever of the two runs.
#include <string>

#include "engine/core/Routine.h"

namespace ormek {

class ISceneLoadCompBase {
public:
    virtual ~ISceneLoadCompBase() = default;

    virtual float GetProcess() = 0;
    virtual std::string GetSceneName() = 0;
    virtual engine::Routine LoadScene() = 0;
    virtual engine::Routine UnloadScene() = 0;
};

} // namespace ormek
