// Test and benchmark executables of the game layer: the game's types (and everything below),
// registered from the executable itself before main.
#include "game/RegisterGameTypes.h"

namespace {
const bool kTypesRegistered = (game::RegisterGameTypes(), true);
} // namespace
