#pragma once
// The sign-in flows against the cloud accounts, each ending in one task: the player's record
// (read from the cloud node "users"/<id> when there is one), a fault, or a cancellation; and
// the ranking read from the cloud node "ranking". The flows run in the SDK's completions; they
// only build the record there, and hand the stored sign-in to the main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "game/data/PlayerData.h"
#include "ormek/ModelCompBase.h"
#include "ormek/data/OrderedMap.h"
#include "sdk/firebase/FirebaseDatabase.h"

class TuoluoModule;
extern template class ormek::ModelCompBase<TuoluoModule>;

class TuoLuo_Firebase_Comp : public ormek::ModelCompBase<TuoluoModule> {
public:
    void Load(ormek::ModelBase* module, const ormek::Args& args) override;

    engine::Task<PlayerData> Register_Email(const std::string& email, const std::string& password,
                                            const std::string& username, int32_t nation);
    // NATION is the one chosen on the login view, kept when the account has no cloud record.
    engine::Task<PlayerData> Login_Email(const std::string& email, const std::string& password,
                                         int32_t nation = 0);
    engine::Task<PlayerData> Login_Google(int32_t nation);
    engine::Task<PlayerData> Login_Anonymous(const std::string& username, int32_t nation);
    void SginOut();

    // One read of the ranking query; the map is replaced when the read holds entries.
    void LoadRanking();
    // Follows every change of the ranking query.
    void Ranking();
    void HandleValueChanged(const firebase::database::ValueChangedEventArgs& args);

    // The record a sign-in ends with, from the cloud node's JSON text CLOUDTEXT: the fresh
    // record FRESH when the node is empty or does not read as a record (with a warning), and
    // the stored record STORED instead of an empty node when it belongs to the same account,
    // so a record the cloud has not seen yet is never lost. FLOW names the log lines.
    static PlayerData Resolve(const std::string& flow, const PlayerData& fresh,
                              const std::string& cloudText,
                              const std::optional<PlayerData>& stored);
    // The children of a ranking snapshot as records keyed by UserId, in the query's order;
    // children that do not read are left out (logged).
    static ormek::OrderedMap<std::string, PlayerData>
    ParseRanking(const firebase::database::DataSnapshot& snapshot);
    // ENTRIES merged into RANKING (same UserId replaced, others kept), then RANKING ordered by
    // Kills, highest first, equal kills keeping their order.
    static void MergeRanking(ormek::OrderedMap<std::string, PlayerData>& ranking,
                             const ormek::OrderedMap<std::string, PlayerData>& entries,
                             bool replace);

    static constexpr uint32_t kRankingSize = 20;

private:
    firebase::database::Query RankingQuery() const;
    bool HasCloud() const;
    firebase::database::ValueListener rankingListener_;
};
