// Test executables of the samples: they run from the game's boot scene, so the game's types
// and every sample's, registered from the executable itself before main.
#include "game/RegisterGameTypes.h"
#include "samples/actors/RegisterActorSampleTypes.h"

namespace {
const bool kTypesRegistered = (game::RegisterGameTypes(), sample::RegisterActorSampleTypes(), true);
} // namespace
