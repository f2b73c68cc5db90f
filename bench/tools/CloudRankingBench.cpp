// The ranking read (children of "ranking" ordered by "Kills", the last 20) with 10^5 players,
// on the SQLite store and on a throwaway PostgreSQL cluster when its binaries are installed.
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "tools/cloud/CloudStore.h"
#include "tools/cloud/testing/HttpClient.h"
#include "tools/cloud/testing/PostgresCluster.h"
#include "tools/cloud/testing/ServerProcess.h"

#include <filesystem>
#include <memory>
#include <random>

namespace {

constexpr int kPlayers = 100000;

// Fills ROOT "ranking" with kPlayers entries of random kill counts, in batches.
void Populate(cloud::CloudStore& store) {
    // A fixed seed gives each store the same kill counts, so the figures compare like with like.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> kills(0, 50000);
    auto accept = [](const cloud::NodeKey&, const nlohmann::json&) { return std::string(); };
    // 100000 players make 20 batches. The inner loop writes a full 5000 each time, so kPlayers has
    // to stay a multiple of 5000, or the last batch would add players beyond it.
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

// Times the query alone; the store has to be filled already. Fewer or more than 20 rows marks the
// run as failed, so a fast but wrong answer is not reported as a result.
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
    // The library may call this function several times while it settles on an iteration count. The
    // statics make the slow filling happen once. The folder is declared before the store, so it is
    // destroyed after it, when the database file is no longer in use.
    static cloud::testing::TempDir dir("tuoluo-bench-");
    static std::unique_ptr<cloud::CloudStore> store = [] {
        auto s = cloud::OpenSqliteStore(dir.path() + "/cloud.sqlite");
        Populate(*s);
        return s;
    }();
    RunQuery(state, *store);
}
BENCHMARK(RankingTop20Sqlite)->UseRealTime()->Unit(benchmark::kMicrosecond);

void RankingTop20Postgres(benchmark::State& state) {
    std::string why;
    // Checked before the statics below, so that a machine without the binaries never tries to
    // start a cluster and reports the reason instead.
    if (cloud::testing::PostgresCluster::FindBinaries(&why).empty()) {
        state.SkipWithError(("PostgreSQL not measured: " + why).c_str());
        return;
    }
    // Declared before the store that connects to it, so at exit the store goes first and the
    // cluster after it.
    static cloud::testing::PostgresCluster cluster;
    static std::unique_ptr<cloud::CloudStore> store = [] {
        auto s = cloud::OpenPostgresStore(cluster.url(), 2);
        Populate(*s);
        return s;
    }();
    RunQuery(state, *store);
}
BENCHMARK(RankingTop20Postgres)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same read as a client makes it: GET with orderBy and limitToLast over loopback, answered
// by a tuoluo-cloud whose SQLite store holds the 10^5 players.
void RankingTop20OverHttp(benchmark::State& state) {
    // Holds what the requests need for the whole program run. Members are destroyed in reverse
    // order, so the server goes before the folder that its data lies in.
    struct Served {
        cloud::testing::TempDir dir{"tuoluo-bench-"};
        std::unique_ptr<cloud::testing::ServerProcess> server;
        std::string url;
        Served() {
            {
                // The inner block ends the life of the store before the server starts, so the two
                // do not have the same database file open at once. Filling the store directly also
                // spares 10^5 HTTP writes.
                std::filesystem::create_directories(dir.path() + "/data");
                auto store = cloud::OpenSqliteStore(dir.path() + "/data/cloud.sqlite");
                Populate(*store);
            }
            // The request limits are raised far above what one client can send, so that the
            // limiter does not shape the figure.
            server = std::make_unique<cloud::testing::ServerProcess>(
                cloud::testing::ServerOptions{dir.path() + "/data",
                                              {{"TUOLUO_CLOUD_ACCESS_LOG", "off"},
                                               {"TUOLUO_CLOUD_RATE_REQUESTS_PER_SECOND", "1000000"},
                                               {"TUOLUO_CLOUD_RATE_REQUEST_BURST", "1000000"}},
                                              {}});
            cloud::testing::HttpClient http;
            auto r = http.PostJson(server->url() + "/v1/accounts:signUp", nlohmann::json::object());
            // The read carries the token of the account just signed up. The %22 pairs are the
            // encoded quotation marks around the child name. The address is put together once, so
            // the loop does not pay for it.
            url = server->url() + "/ranking.json?orderBy=%22Kills%22&limitToLast=20&auth=" +
                  r.Json().value("idToken", "");
        }
    };
    static Served served;
    // Made outside the loop, so one client object serves every request of the run.
    cloud::testing::HttpClient http;
    for (auto _ : state) {
        auto r = http.Request("GET", served.url);
        if (r.status != 200) state.SkipWithError("the ranking read failed");
        benchmark::DoNotOptimize(r.body.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["players"] = kPlayers;
}
BENCHMARK(RankingTop20OverHttp)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
