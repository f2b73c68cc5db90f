#pragma once
// The script host's bindings of the engine, the framework and the help tools, each added to
// the LuaBinder with its priority. ormek::RegisterFrameworkTypes calls them.

namespace ormek {

void AddEngineLuaBindings();    // values, objects, engine services
void AddFrameworkLuaBindings(); // assets, modules
void AddHelpToolsLuaBindings(); // help tools, widgets, framework services

} // namespace ormek
