#include "game/data/CloudRecordWriter.h"

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#ifdef TUOLUO_HAS_CLOUD_MODULE
#include "engine/core/Task.h"
#include "ormek/Modules/FirebaseModule/FirebaseModule.h"
#include "ormek/Modules/FirebaseModule/Firebase_Database_Comp.h"
#endif

using Json = nlohmann::ordered_json;

void CloudRecordWriter::Update(const std::string& path, const std::string& children) {
    Keep(path, children);
    Pump(path);
}

void CloudRecordWriter::Retry() {
    std::vector<std::string> paths;
    for (auto& [path, children] : pending_)
        paths.push_back(path);
    for (auto& path : paths)
        Pump(path);
}

// One write per node at a time, so that writes land in the order they were made; what comes
// meanwhile merges into the next one.
void CloudRecordWriter::Pump(const std::string& path) {
    if (inFlight_.count(path)) return;
    auto it = pending_.find(path);
    if (it == pending_.end()) return;
    std::string children = std::move(it->second);
    pending_.erase(it);
    if (Send(path, children)) {
        inFlight_.insert(path);
        return;
    }
    pending_[path] = std::move(children);
}

void CloudRecordWriter::Landed(const std::string& path, const std::string& children, bool ok) {
    inFlight_.erase(path);
    if (ok) {
        Pump(path);
        return;
    }
    // The failed children go back under anything newer, and wait for the next Retry.
    std::string newer = Pending(path);
    pending_.erase(path);
    Keep(path, children);
    if (!newer.empty()) Keep(path, newer);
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

#ifdef TUOLUO_HAS_CLOUD_MODULE

namespace {

std::string FaultText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

} // namespace

// Sends when the cloud module runs and its dependency check came back available; the
// completion logs, and a failed write goes back to the pending list on the main thread.
bool CloudRecordWriter::Send(const std::string& path, const std::string& children) {
    auto* cloud = ormek::FirebaseModule::InstanceOrNull();
    if (!cloud || cloud->DependencyStatus() != firebase::DependencyStatus::Available ||
        !cloud->Database_Comp)
        return false;
    firebase::database::FirebaseDatabase* database = cloud->Database_Comp->DefaultInstance();
    Json parsed = Json::parse(children, nullptr, false);
    if (!database || !parsed.is_object()) return false;
    std::map<std::string, nlohmann::json> update;
    for (auto& [key, value] : parsed.items())
        update[key] = nlohmann::json::parse(value.dump());
    std::weak_ptr<bool> alive = alive_;
    database->GetReference(path).UpdateChildrenAsync(update).ContinueWithOnMainThread(
        [this, alive, path, children](engine::Task<> task) {
            if (task.IsFaulted())
                engine::Debug::LogError("SaveUserData IsFaulted" + FaultText(task.Exception()));
            engine::Debug::Log("SaveUserData IsCompleted");
            if (alive.lock()) Landed(path, children, !task.IsFaulted() && !task.IsCanceled());
        });
    return true;
}

#else

// This build has no cloud module: nothing can be sent, so updates wait.
bool CloudRecordWriter::Send(const std::string&, const std::string&) {
    return false;
}

#endif
