// Player preference write and read rates. Writes are committed to the write-ahead log before
// they return and synced by the store's own thread, so they are measured in real time (the
// background syncs share the disk with them).
#include "engine/core/PlayerPrefs.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using engine::PlayerPrefs;

void SetInt(benchmark::State& state) {
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerPrefs::SetInt("bench.int", ++i));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SetInt)->UseRealTime();

// A record rewritten whole after every change, as the game does with its player record.
void SetString(benchmark::State& state) {
    std::string value(size_t(state.range(0)), 'r');
    int i = 0;
    for (auto _ : state) {
        value[0] = char('a' + ++i % 26);
        benchmark::DoNotOptimize(PlayerPrefs::SetString("bench.record", value));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SetString)->Arg(300)->Arg(16 << 10)->UseRealTime();

// Distinct keys: the store grows while it is measured.
void SetIntNewKeys(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        ++i;
        benchmark::DoNotOptimize(PlayerPrefs::SetInt("bench.key." + std::to_string(i), i));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SetIntNewKeys)->UseRealTime();

void GetInt(benchmark::State& state) {
    PlayerPrefs::SetInt("bench.read", 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerPrefs::GetInt("bench.read"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GetInt);

} // namespace

int main(int argc, char** argv) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "tuoluo-prefs-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return 1;
    PlayerPrefs::SetFolder(folder);

    benchmark::Initialize(&argc, argv);
    int status = 0;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        status = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();

    PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
