// The ranking read (children of "ranking" ordered by "Kills", the last 20) with 10^5 players,
// on the SQLite store and on a throwaway PostgreSQL cluster when its binaries are installed.
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "tools/cloud/CloudStore.h"
#include "tools/cloud/testing/PostgresCluster.h"
#include "tools/cloud/testing/ServerProcess.h"

#include <memory>
#include <random>

namespace {

constexpr int kPlayers = 100000;

// Fills ROOT "ranking" with kPlayers entries of random kill counts, in batches.
void Populate(cloud::CloudStore& store) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> kills(0, 50000);
    auto accept = [](const cloud::NodeKey&, const nlohmann::json&) { return std::string(); };
    for (int start = 0; start < kPlayers; start += 5000) {
        std::vector<cloud::NodePatch> batch;
        for (int i = start; i < start + 5000; ++i) {
            std::string uid = "player" + std::to_string(i);
            nlohmann::json entry = {
                {"UserId", uid},       {"UserName", "Player " + std::to_string(i)},
                {"HeadId", i % 9},     {"HeadImage", ""},
                {"NationId", i % 100}, {"Kills", kills(random)}};
            batch.push_back({{"ranking", uid}, {{{}, entry}}});
        }
        store.PatchNodes(batch, accept);
    }
}

void RunQuery(benchmark::State& state, cloud::CloudStore& store) {
    for (auto _ : state) {
        auto rows = store.QueryByKills("ranking", 20, true);
        if (rows.size() != 20) state.SkipWithError("the query did not answer 20 entries");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["players"] = kPlayers;
}

void RankingTop20Sqlite(benchmark::State& state) {
    engine::Debug::SetStderr(false);
    static cloud::testing::TempDir dir("tuoluo-bench-");
    static std::unique_ptr<cloud::CloudStore> store = [] {
        auto s = cloud::OpenSqliteStore(dir.path() + "/cloud.sqlite");
        Populate(*s);
        return s;
    }();
    RunQuery(state, *store);
}
BENCHMARK(RankingTop20Sqlite)->Unit(benchmark::kMicrosecond);

void RankingTop20Postgres(benchmark::State& state) {
    std::string why;
    if (cloud::testing::PostgresCluster::FindBinaries(&why).empty()) {
        state.SkipWithError(("PostgreSQL not measured: " + why).c_str());
        return;
    }
    static cloud::testing::PostgresCluster cluster;
    static std::unique_ptr<cloud::CloudStore> store = [] {
        auto s = cloud::OpenPostgresStore(cluster.url(), 2);
        Populate(*s);
        return s;
    }();
    RunQuery(state, *store);
}
BENCHMARK(RankingTop20Postgres)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
