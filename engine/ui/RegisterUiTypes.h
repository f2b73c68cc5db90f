#pragma once

namespace engine {

// Registers the UI component types of this part, and those of the parts it builds on, for prefabs
// and copies. Safe to call more than once.
void RegisterUiTypes();

} // namespace engine
