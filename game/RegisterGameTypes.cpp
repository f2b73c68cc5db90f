/*
 * Fills the module, component and table registries with the game's types, the framework's own
 * types first.
 */
#include "game/RegisterGameTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "game/TuoluoModule.h"
#include "game/battle/AI.h"
#include "game/battle/Item_Bomb.h"
#include "game/battle/PlayerInput.h"
#include "game/battle/TuoLuoItem.h"
#include "game/data/TuoluoData.h"
#include "game/main.h"
#include "ormek/ModuleRegistry.h"
#include "ormek/RegisterFrameworkTypes.h"
#include "ormek/data/TableTypeRegistry.h"

namespace game {

void RegisterGameTypes() {
    // The initialiser of a function-local static runs on the first call only, and concurrent first
    // callers wait for it, so later calls register nothing twice.
    static const bool done = [] {
        ormek::RegisterFrameworkTypes();
        ormek::ModuleRegistry::Register<TuoluoModule>();
        // The strings are what prefabs and the boot scene refer to, so renaming a class must leave
        // its string alone.
        engine::ComponentRegistry::Register<::main>("main");
        engine::ComponentRegistry::Register<TuoLuoItem>("TuoLuoItem");
        engine::ComponentRegistry::Register<AI>("AI");
        engine::ComponentRegistry::Register<PlayerInput>("PlayerInput");
        engine::ComponentRegistry::Register<Item_Bomb>("Item_Bomb");
        ormek::RegisterTableType<TuoluoDatas>("TuoluoDatas");
        ormek::RegisterTableType<AIDatas>("AIDatas");
        return true;
    }();
    (void)done;
}

} // namespace game
