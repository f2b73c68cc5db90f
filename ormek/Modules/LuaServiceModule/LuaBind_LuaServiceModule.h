#pragma once

namespace ormek {

// Adds the script side of the socket service to the LuaBinder; ormek::RegisterFrameworkTypes
// calls it.
void AddLuaServiceModuleLuaBindings();

} // namespace ormek
