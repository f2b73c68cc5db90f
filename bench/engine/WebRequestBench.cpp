// Throughput of a download streamed to a file: the engine's WebRequest beside `curl -o`,
// against the same local peer in the same run, and how much the process grows while it runs
// (a file download must not grow with the file).
//
// The size comes from TUOLUO_BENCH_DOWNLOAD_MB (default 4, so the smoke run stays quick):
//   TUOLUO_BENCH_DOWNLOAD_MB=100 build/bin/bench_WebRequestBench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/engine/WebBenchPeer.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestPump.h"

namespace {
namespace fs = std::filesystem;

using benchpeer::DownloadBytes;
using benchpeer::Peer;

fs::path Target(const char* name) {
    auto dir = fs::path(TUOLUO_BINARY_DIR) / "bench-scratch" / "net";
    fs::create_directories(dir);
    return dir / name;
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Downloads once; `betweenPolls` is what the caller does between two polls (a frame, or a wait
// for the socket). Returns false on failure.
template <class Between>
bool DownloadOnce(benchmark::State& state, const std::string& url, const fs::path& path,
                  double& peakGrowth, double& longestPoll, Between betweenPolls) {
    double start = ResidentMegabytes();
    auto request = engine::WebRequest::GetFile(url, path.string())->Send();
    while (!request->isDone()) {
        auto before = std::chrono::steady_clock::now();
        engine::WebRequestPump::Poll();
        longestPoll = std::max(longestPoll, std::chrono::duration<double, std::milli>(
                                                std::chrono::steady_clock::now() - before)
                                                .count());
        peakGrowth = std::max(peakGrowth, ResidentMegabytes() - start);
        if (!request->isDone()) betweenPolls();
    }
    if (!request->succeeded() || fs::file_size(path) != DownloadBytes()) {
        state.SkipWithError(("download failed: " + request->error()).c_str());
        return false;
    }
    return true;
}

template <class Between> void RunDownloads(benchmark::State& state, Between betweenPolls) {
    auto* peer = Peer();
    if (!peer) {
        state.SkipWithError("the web peer did not start");
        return;
    }
    const auto url = peer->Url("/bytes?n=" + std::to_string(DownloadBytes()));
    const auto path = Target("engine.bin");
    double peakGrowth = 0, longestPoll = 0;
    for (auto _ : state) {
        if (!DownloadOnce(state, url, path, peakGrowth, longestPoll, betweenPolls)) return;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DownloadBytes()));
    state.counters["file_MB"] = double(DownloadBytes()) / (1024.0 * 1024.0);
    state.counters["rss_growth_MB"] = peakGrowth;
    // The frame time one Poll() took at worst: the cost the main thread pays per frame.
    state.counters["longest_poll_ms"] = longestPoll;
}

// As fast as the pump goes: poll whenever the socket has data.
void BM_WebRequestToFile_Polling(benchmark::State& state) {
    RunDownloads(state, [] { engine::WebRequestPump::Wait(5); });
}
BENCHMARK(BM_WebRequestToFile_Polling)->Unit(benchmark::kMillisecond)->UseRealTime();

// As the game does it: one poll per 60 Hz frame.
void BM_WebRequestToFile_OnePollPerFrame(benchmark::State& state) {
    RunDownloads(state, [] { std::this_thread::sleep_for(std::chrono::microseconds(16667)); });
}
BENCHMARK(BM_WebRequestToFile_OnePollPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the curl command line tool writing the same body to a file.
void BM_CurlCommandToFile(benchmark::State& state) {
    auto* peer = Peer();
    if (!peer) {
        state.SkipWithError("the web peer did not start");
        return;
    }
    const auto url = peer->Url("/bytes?n=" + std::to_string(DownloadBytes()));
    const auto path = Target("curl.bin");
    const std::string command = "curl -sS -o '" + path.string() + "' '" + url + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0 || fs::file_size(path) != DownloadBytes()) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DownloadBytes()));
    state.counters["file_MB"] = double(DownloadBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CurlCommandToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
