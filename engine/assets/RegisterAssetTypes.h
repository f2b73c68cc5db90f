#pragma once

namespace engine {

// Registers the engine's asset kinds (prefab, scene, text, data table, clip, texture, sprite
// library, font) and the core component types. Safe to call more than once.
void RegisterAssetTypes();

} // namespace engine
