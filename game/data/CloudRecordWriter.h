#pragma once
// The game's door to the cloud database: partial updates of a node ("users/<id>",
// "ranking/<id>"), sent without waiting. An update that cannot be sent (no cloud module, the
// service not ready, the write failed) is kept, merged with later updates of the same node,
// and sent again by Retry, so play never waits on the network and nothing is dropped.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CloudRecordWriter {
public:
    // CHILDREN: the JSON object text of the children to replace under PATH.
    void Update(const std::string& path, const std::string& children);
    // Sends what is still pending.
    void Retry();
    bool HasPending() const { return !pending_.empty(); }
    // The pending children of PATH ("" when none), for tests.
    std::string Pending(const std::string& path) const;

private:
    // False when the update could not be handed to the cloud module.
    bool Send(const std::string& path, const std::string& children);
    void Keep(const std::string& path, const std::string& children);
    void Pump(const std::string& path);
    // On the main thread when a write of PATH has ended.
    void Landed(const std::string& path, const std::string& children, bool ok);
    std::map<std::string, std::string> pending_;
    std::set<std::string> inFlight_;
    // Completions that arrive after this writer is gone find the token expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
