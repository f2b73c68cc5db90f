#include "game/data/CloudRecordWriter.h"

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"

using Json = nlohmann::ordered_json;

void CloudRecordWriter::Update(const std::string& path, const std::string& children) {
    if (!pending_.count(path) && Send(path, children)) return;
    Keep(path, children);
}

void CloudRecordWriter::Retry() {
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [path, children] : pending)
        if (!Send(path, children)) Keep(path, children);
}

std::string CloudRecordWriter::Pending(const std::string& path) const {
    auto it = pending_.find(path);
    return it == pending_.end() ? std::string() : it->second;
}

void CloudRecordWriter::Keep(const std::string& path, const std::string& children) {
    auto& slot = pending_[path];
    if (slot.empty()) {
        slot = children;
        return;
    }
    Json merged = Json::parse(slot, nullptr, false);
    Json more = Json::parse(children, nullptr, false);
    if (!merged.is_object() || !more.is_object()) {
        slot = children;
        return;
    }
    for (auto& [key, value] : more.items())
        merged[key] = value;
    slot = merged.dump();
}

// The cloud module is not part of this build yet: nothing can be sent, so updates wait.
bool CloudRecordWriter::Send(const std::string&, const std::string&) {
    return false;
}
