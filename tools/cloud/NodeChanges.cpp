#include "tools/cloud/CloudStore.h"

namespace cloud {
namespace {

// Removes object members that are null or empty objects, deepest first: the tree never holds
// an empty object or a null, so reading a removed child answers null.
void Prune(nlohmann::json& value) {
    if (!value.is_object()) return;
    for (auto it = value.begin(); it != value.end();) {
        Prune(it.value());
        if (it.value().is_null() || (it.value().is_object() && it.value().empty())) {
            it = value.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

nlohmann::json ApplyNodeChanges(nlohmann::json value, const NodePatch& patch) {
    for (const auto& [path, change] : patch.changes) {
        nlohmann::json* at = &value;
        for (const auto& step : path) {
            if (!at->is_object()) *at = nlohmann::json::object();
            at = &(*at)[step];
        }
        *at = change;
    }
    Prune(value);
    if (value.is_object() && value.empty()) return nullptr;
    return value;
}

std::optional<int64_t> KillsOf(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto it = value.find("Kills");
    if (it == value.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
}

} // namespace cloud
