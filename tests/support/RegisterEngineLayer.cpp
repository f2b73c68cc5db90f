// Test and benchmark executables of the engine, sdk and tools layers: the engine's types,
// registered from the executable itself before main.
#include "engine/RegisterEngineTypes.h"

namespace {
const bool kTypesRegistered = (engine::RegisterEngineTypes(), true);
} // namespace
