#pragma once

namespace game {

// Registers the game's module (TuoluoModule, started by name), the behaviours its prefabs and
// boot scene name (main, TuoLuoItem, AI, PlayerInput, Item_Bomb) and its table types, after
// the framework's (ormek::RegisterFrameworkTypes). The executable and the game's tests call it
// before anything starts. Safe to call more than once.
void RegisterGameTypes();

} // namespace game
