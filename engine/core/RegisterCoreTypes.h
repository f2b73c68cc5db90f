#pragma once

namespace engine {

// Registers the core component types (transforms, cameras) of this part, and those of the parts it
// builds on, for prefabs and copies. Safe to call more than once.
void RegisterCoreTypes();

} // namespace engine
