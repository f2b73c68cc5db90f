/*
 * Maps lower-cased class names to factories, each stored with the spelling it was registered
 * under. One mutex guards the map for registration, creation and queries.
 */
#include "ormek/ModuleRegistry.h"

#include <cctype>
#include <map>
#include <mutex>

#include "engine/core/Debug.h"

namespace ormek {
namespace {

struct Entry {
    std::string name;
    ModuleRegistry::Factory factory;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Entry> byLowerName;
};

Registry& Reg() {
    static Registry* registry = new Registry(); // outlives every static that registers
    return *registry;
}

std::string Lower(const std::string& text) {
    std::string out = text;
    // The cast matters where char is signed: tolower is undefined for negative values other than
    // EOF.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool ModuleRegistry::Register(const std::string& fullName, Factory factory) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    // Registering "ormek.timermodule" after "ormek.TimerModule" hits the same key and replaces
    // both the factory and the spelling Names reports.
    r.byLowerName[Lower(fullName)] = {fullName, std::move(factory)};
    return true;
}

std::shared_ptr<ManagerContorBase<>> ModuleRegistry::Create(const std::string& fullName) {
    // Copied out under the lock but called after its release, so a module constructor may itself
    // use the registry; one thread must not lock a std::mutex twice.
    Factory factory;
    bool empty = false;
    {
        auto& r = Reg();
        std::lock_guard lock(r.mutex);
        empty = r.byLowerName.empty();
        auto it = r.byLowerName.find(Lower(fullName));
        if (it != r.byLowerName.end()) factory = it->second.factory;
    }
    if (empty) {
        // Every name fails then: the start-up call is missing, not one class.
        engine::Debug::LogError("no module class is registered (looking for " + fullName +
                                "): the program has not called ormek::RegisterFrameworkTypes or "
                                "its library's registration function");
    }
    return factory ? factory() : nullptr;
}

bool ModuleRegistry::Has(const std::string& fullName) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    return r.byLowerName.count(Lower(fullName)) > 0;
}

std::vector<std::string> ModuleRegistry::Names() {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    // Follows the map's order, by lower-cased name, not the order of registration.
    for (auto& [lower, entry] : r.byLowerName)
        names.push_back(entry.name);
    return names;
}

} // namespace ormek
