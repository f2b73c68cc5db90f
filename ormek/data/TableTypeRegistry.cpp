/*
 * Keeps a process-wide map from type names to table factories, guarded by one mutex. Registration
 * fills the map, and CreateTable looks a factory up, runs it on the XML text and names the
 * resulting asset. A type must be registered before a table of it is created.
 */
#include "ormek/data/TableTypeRegistry.h"

#include <mutex>
#include <unordered_map>

#include "engine/core/Debug.h"

namespace ormek {

namespace {
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, TableFactory> factories;
};
// Built on first use, so that registrations from static initialisers find it.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
} // namespace

void RegisterTableFactory(const std::string& typeName, TableFactory factory) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Registering a name again replaces its earlier factory.
    registry.factories[typeName] = std::move(factory);
}

bool IsTableTypeRegistered(const std::string& typeName) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.factories.count(typeName) != 0;
}

void ClearTableTypes() {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.factories.clear();
}

std::shared_ptr<engine::Asset> CreateTable(const std::string& typeName,
                                           const std::string& assetName, std::string_view xmlText) {
    // The factory is copied out under the lock and run after its release. The mutex is not
    // recursive, so a factory that used the registry while it was held would deadlock.
    TableFactory factory;
    {
        auto& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        auto it = registry.factories.find(typeName);
        if (it != registry.factories.end()) factory = it->second;
    }
    if (!factory) {
        engine::Debug::LogError("no table type " + typeName + " for the asset " + assetName);
        return nullptr;
    }
    auto table = factory(xmlText);
    // A factory may return null, which is passed on to the caller.
    if (table) table->name = assetName;
    return table;
}

} // namespace ormek
