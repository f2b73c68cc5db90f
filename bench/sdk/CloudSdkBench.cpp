// The cloud SDK as the game calls it: the ranking query (top 20 by kills) on the local store,
// and one client's record writes, each waited for, on the local store and on a real server.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <random>

#include "sdk/firebase/FirebaseAuth.h"
#include "sdk/firebase/FirebaseDatabase.h"
#include "tools/cloud/testing/ServerProcess.h"

using namespace firebase;

namespace {

// A signed-in client on a fresh backend (remote when a server is given).
struct BenchClient {
    std::unique_ptr<cloud::testing::TempDir> folder =
        std::make_unique<cloud::testing::TempDir>("tuoluo-bench-");
    std::unique_ptr<cloud::testing::ServerProcess> server;
    FirebaseApp* app = nullptr;
    std::string uid;

    BenchClient(bool remote, const std::string& name) {
        AppOptions o;
        o.DataFolder = folder->path();
        if (remote) {
            cloud::testing::ServerOptions so;
            so.dataDir = folder->path() + "/server";
            std::filesystem::create_directories(so.dataDir);
            so.env = {{"TUOLUO_CLOUD_RATE_REQUESTS_PER_SECOND", "1000000"},
                      {"TUOLUO_CLOUD_RATE_REQUEST_BURST", "1000000"}};
            server = std::make_unique<cloud::testing::ServerProcess>(so);
            o.CloudUrl = server->url() + "/";
        }
        // The benchmark body runs more than once: each run is a fresh app on a fresh backend.
        static int runs = 0;
        app = FirebaseApp::Create(o, name + "-" + std::to_string(++runs));
        auto t = auth::FirebaseAuth::GetAuth(app)->SignInAnonymouslyAsync();
        uid = t.Result().UserId();
    }
};

// PLAYERS ranking entries written straight into the local store in one transaction (through
// the SDK each would be its own durable commit).
void Seed(const std::string& folder, int players) {
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/cloud.db").c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO nodes(parent, key, value) VALUES('ranking',?,?)",
                       -1, &insert, nullptr);
    std::mt19937 rng(7);
    for (int i = 0; i < players; ++i) {
        std::string key = "player" + std::to_string(i);
        nlohmann::json v{{"UserId", key},   {"UserName", key}, {"HeadId", 1},
                         {"HeadImage", ""}, {"NationId", 51},  {"Kills", int(rng() % 100000)}};
        std::string text = v.dump();
        sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_LocalRankingTop20(benchmark::State& state) {
    BenchClient client(false, "ranking-" + std::to_string(state.range(0)));
    Seed(client.folder->path(), int(state.range(0)));
    auto query = database::FirebaseDatabase::GetInstance(client.app)
                     ->GetReference("ranking")
                     .OrderByChild("Kills")
                     .LimitToLast(20);
    for (auto _ : state) {
        auto task = query.GetValueAsync();
        benchmark::DoNotOptimize(task.Result().ChildrenCount());
    }
    state.counters["players"] = double(state.range(0));
}
BENCHMARK(BM_LocalRankingTop20)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RecordWrite(benchmark::State& state) {
    bool remote = state.range(0) == 1;
    BenchClient client(remote, remote ? "write-remote" : "write-local");
    auto record = database::FirebaseDatabase::GetInstance(client.app)
                      ->GetReference("users")
                      .Child(client.uid);
    int coin = 0;
    for (auto _ : state) {
        auto task = record.UpdateChildrenAsync({{"Coin", ++coin}, {"Kills", coin / 3}});
        task.Wait();
        if (!task.IsCompletedSuccessfully()) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(remote ? "remote" : "local");
}
BENCHMARK(BM_RecordWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
