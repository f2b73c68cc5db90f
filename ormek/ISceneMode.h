#pragma once
// A module that owns scenes. The root manager never calls LoadScene; scene code does.
#include "engine/core/Routine.h"

namespace ormek {

class ISceneMode {
public:
    virtual ~ISceneMode() = default;
    virtual engine::Routine LoadScene() = 0;
};

} // namespace ormek
