#pragma once

namespace engine {

// Registers the drawing component types of this part, and those of the parts it builds on, for
// prefabs and copies. Safe to call more than once.
void RegisterRenderTypes();

} // namespace engine
