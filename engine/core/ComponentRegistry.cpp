/*
 * Maps registered names to factories and C++ types back to names, with one mutex around both maps.
 * Registration fills them, and creation and the lookups read them. Factories and logging run after
 * the lock is released, so they can call back into the registry without a deadlock.
 */
#include "engine/core/ComponentRegistry.h"

#include <map>
#include <mutex>
#include <set>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/TypeName.h"

namespace engine {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, ComponentRegistry::Factory> byName;
    std::map<std::type_index, std::string> names;
    std::set<std::type_index> warned;
};
Registry& Reg() {
    static Registry* registry = new Registry(); // outlives every static that registers
    return *registry;
}
} // namespace

bool ComponentRegistry::Register(const std::string& name, std::type_index type, Factory factory) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    // A repeated name takes the new factory. A type registered under two names can be created by
    // either, but NameOf reports the later one.
    r.byName[name] = std::move(factory);
    r.names.insert_or_assign(type, name);
    // The constant result lets the registration macro initialise a static variable with this call.
    return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) {
    Factory factory;
    {
        auto& r = Reg();
        std::lock_guard lock(r.mutex);
        auto it = r.byName.find(name);
        if (it == r.byName.end()) return nullptr;
        // Copied so that the call below stays valid even if another thread replaces the entry
        // meanwhile.
        factory = it->second;
    }
    return factory();
}

bool ComponentRegistry::Has(const std::string& name) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    return r.byName.count(name) > 0;
}

const std::string* ComponentRegistry::NameOf(const Component& component) {
    // Through a reference to a polymorphic class, typeid yields the dynamic type, not Component.
    return NameOf(std::type_index(typeid(component)));
}

const std::string* ComponentRegistry::NameOf(std::type_index type) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.names.find(type);
    // Entries are never erased, so the name stays valid after the lock is released.
    return it == r.names.end() ? nullptr : &it->second;
}

bool ComponentRegistry::Empty() {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    return r.byName.empty();
}

bool ComponentRegistry::WarnUnregistered(const std::type_info& type) {
    {
        auto& r = Reg();
        std::lock_guard lock(r.mutex);
        // Checking and marking are one step under the lock, so two threads cannot both log the
        // same type.
        if (!r.warned.insert(std::type_index(type)).second) return false;
    }
    Debug::LogWarning("component type '" + DemangledTypeName(type) +
                      "' is not registered, so it cannot be copied or saved into a prefab: add "
                      "it to its library's registration function");
    return true;
}

} // namespace engine
