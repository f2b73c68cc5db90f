#pragma once

namespace sample {

// Registers the actor sample's module, HUD behaviour and table types, after the framework's
// (ormek::RegisterFrameworkTypes). Safe to call more than once.
void RegisterActorSampleTypes();

} // namespace sample
