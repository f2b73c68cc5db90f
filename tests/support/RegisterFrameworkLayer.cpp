// Test and benchmark executables of the framework layer: the framework's types (and the
// engine's), registered from the executable itself before main.
#include "ormek/RegisterFrameworkTypes.h"

namespace {
const bool kTypesRegistered = (ormek::RegisterFrameworkTypes(), true);
} // namespace
