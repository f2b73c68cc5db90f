#pragma once

namespace ormek {

// Registers what the framework names at run time: its module classes (start by name), its
// behaviours (prefabs), its table types and the script host's bindings, after the engine's
// types (engine::RegisterEngineTypes). The game, samples and tests call it, or the function of a
// library above it, before starting modules. Safe to call more than once.
void RegisterFrameworkTypes();

} // namespace ormek
