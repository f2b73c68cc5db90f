// What installing one downloaded bundle costs the frame it lands in: its MD5 against the asset
// list, then the copy into the resource folder through a temporary file, flushed and renamed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ormek/Modules/VersionManagerModule/VersionFiles.h"

namespace fs = std::filesystem;

namespace {

fs::path Root() {
    return fs::path(TUOLUO_BINARY_DIR) / "bench-data" / "bundle-install";
}

// A bundle-sized file of SIZE random bytes, made once per build tree.
std::string Bundle(std::size_t size) {
    fs::path path = Root() / ("bundle-" + std::to_string(size) + ".zyph");
    if (fs::exists(path) && fs::file_size(path) == size) return path.string();
    fs::create_directories(Root());
    std::mt19937_64 random(7);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        std::uint64_t word = random();
        bytes.replace(i, 8, reinterpret_cast<const char*>(&word), 8);
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

void BM_Md5OfBundle(benchmark::State& state) {
    std::string file = Bundle(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ormek::versionfiles::Md5OfFile(file));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5OfBundle)->Arg(256 << 10)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void BM_CopyBundleReplacing(benchmark::State& state) {
    std::string file = Bundle(std::size_t(state.range(0)));
    std::string target = (Root() / "installed" / "bundle.zyph").string();
    std::string why;
    for (auto _ : state)
        if (!ormek::versionfiles::CopyFileReplacing(file, target, &why)) {
            state.SkipWithError(why.c_str());
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CopyBundleReplacing)->Arg(256 << 10)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
