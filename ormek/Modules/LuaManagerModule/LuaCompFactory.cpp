/*
 * Keeps a table from lower-cased class names to functions that make components, guarded by a
 * mutex. The standard components enter it during static initialisation; Create looks a name up and
 * gives null when it is unknown.
 */
#include "ormek/Modules/LuaManagerModule/LuaCompFactory.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "ormek/Module_CoroutineComp.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Module_SoundComp.h"
#include "ormek/Module_TimerComp.h"

namespace ormek {

namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative char values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

struct Table {
    std::mutex mutex;
    std::map<std::string, LuaCompFactory::Factory> factories;
};

// A function-local static exists by the first call, even when registration runs during static
// initialisation.
Table& Factories() {
    static Table table;
    return table;
}

// The framework's standard components.
const bool kStandard = LuaCompFactory::Register<Module_TimerComp>() &&
                       LuaCompFactory::Register<Module_CoroutineComp>() &&
                       LuaCompFactory::Register<Module_ResourceComp>() &&
                       LuaCompFactory::Register<Module_SoundComp>();

} // namespace

void LuaCompFactory::Register(const std::string& fullName, Factory factory) {
    auto& t = Factories();
    std::lock_guard lock(t.mutex);
    t.factories[Lower(fullName)] = std::move(factory);
}

std::shared_ptr<ModelCompBase<>> LuaCompFactory::Create(const std::string& fullName) {
    auto& t = Factories();
    Factory f;
    {
        std::lock_guard lock(t.mutex);
        auto it = t.factories.find(Lower(fullName));
        if (it == t.factories.end()) return nullptr;
        // The factory is copied out and called after unlocking, so it may itself use this table.
        f = it->second;
    }
    return f();
}

} // namespace ormek
