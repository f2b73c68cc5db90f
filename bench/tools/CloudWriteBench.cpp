// Record writes per second from 50 concurrent clients over loopback: each client PATCHes its
// own player record on one tuoluo-cloud through a kept-alive connection, with the SQLite store
// and with a throwaway PostgreSQL cluster (run without fsync, so its figure is the server's and
// the protocol's cost rather than the disk's).
#include <benchmark/benchmark.h>

#include "tools/cloud/testing/HttpClient.h"
#include "tools/cloud/testing/PostgresCluster.h"
#include "tools/cloud/testing/ServerProcess.h"

#include <memory>

namespace {

// Both the number of accounts made and the number of benchmark threads, which keeps them one to
// one.
constexpr int kClients = 50;

struct Client {
    std::string uid;
    std::string token;
};

// One server with its signed-up clients, shared by the threads of a benchmark. Members are
// destroyed in reverse order: the server goes before the cluster it writes to and before its
// folder.
struct Setup {
    cloud::testing::TempDir dir{"tuoluo-bench-"};
    std::unique_ptr<cloud::testing::PostgresCluster> cluster;
    std::unique_ptr<cloud::testing::ServerProcess> server;
    std::vector<Client> clients;

    explicit Setup(bool postgres) {
        std::vector<std::string> args;
        // Without PostgreSQL the cluster pointer stays null and no extra argument is passed.
        if (postgres) {
            cluster = std::make_unique<cloud::testing::PostgresCluster>();
            args = {"--postgres", cluster->url()};
        }
        // 80 threads leave room for the 50 clients. The sign-up burst of 1000 covers the 50
        // accounts made in a row below.
        server = std::make_unique<cloud::testing::ServerProcess>(
            cloud::testing::ServerOptions{dir.path() + "/data",
                                          {{"TUOLUO_CLOUD_THREADS", "80"},
                                           {"TUOLUO_CLOUD_ACCESS_LOG", "off"},
                                           {"TUOLUO_CLOUD_RATE_REQUESTS_PER_SECOND", "1000000"},
                                           {"TUOLUO_CLOUD_RATE_REQUEST_BURST", "1000000"},
                                           {"TUOLUO_CLOUD_RATE_AUTH_PER_MINUTE", "1000000"},
                                           {"TUOLUO_CLOUD_RATE_AUTH_BURST", "1000"},
                                           {"TUOLUO_CLOUD_POSTGRES_CONNECTIONS", "16"}},
                                          args});
        cloud::testing::HttpClient http;
        for (int i = 0; i < kClients; ++i) {
            // Anonymous accounts: the benchmark measures writes, not password hashing.
            auto r = http.PostJson(server->url() + "/v1/accounts:signUp", nlohmann::json::object());
            clients.push_back({r.Json().value("localId", ""), r.Json().value("idToken", "")});
        }
    }
};

// Runs in each thread at once. The setup is only read here; the HTTP client, address and counter
// are the thread's own.
void RunWrites(benchmark::State& state, Setup& s) {
    // With 50 threads the indexes 0 to 49 pick a different client each, so no two threads write
    // the same record. The modulo keeps the index in range if there are ever more threads than
    // clients.
    const Client& me = s.clients[size_t(state.thread_index()) % s.clients.size()];
    cloud::testing::HttpClient http;
    std::string url = s.server->url() + "/users/" + me.uid + ".json?auth=" + me.token;
    int n = 0;
    for (auto _ : state) {
        // The counter makes each body differ from the one before: the third write sends Kills 3,
        // Coin 9 and Exp 3. Exp returns to 0 at the thousandth.
        nlohmann::json body = {{"Kills", ++n}, {"Coin", n * 3}, {"Exp", n % 1000}};
        auto r = http.Request("PATCH", url, body.dump(), {"Content-Type: application/json"});
        // Stops this thread at its first refused write and shows the status in the report.
        if (r.status != 200) {
            state.SkipWithError(("write answered " + std::to_string(r.status)).c_str());
            break;
        }
    }
    // Each thread reports its own count, and the library adds them up.
    state.SetItemsProcessed(state.iterations());
}

void RecordWrites50ClientsSqlite(benchmark::State& state) {
    // The threads arrive here together. The language lets one of them build the static while the
    // others wait, so there is one server and one set of clients.
    static Setup setup(false);
    RunWrites(state, setup);
}
// Wall-clock time is used because the client threads mostly wait for the server, which is a
// separate process whose CPU time would not be counted.
BENCHMARK(RecordWrites50ClientsSqlite)
    ->Threads(kClients)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void RecordWrites50ClientsPostgres(benchmark::State& state) {
    // Each thread makes this check for itself, and all return before the setup that would start a
    // cluster.
    std::string why;
    if (cloud::testing::PostgresCluster::FindBinaries(&why).empty()) {
        state.SkipWithError(("PostgreSQL not measured: " + why).c_str());
        return;
    }
    static Setup setup(true);
    RunWrites(state, setup);
}
BENCHMARK(RecordWrites50ClientsPostgres)
    ->Threads(kClients)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
