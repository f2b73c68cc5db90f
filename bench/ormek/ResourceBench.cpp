// Resource start-up and loading: the first start (unpacking the packed archive, one file per
// frame), a later start on current resources to load end, and bundle and asset load rates.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/testing/TestEngine.h"
#include "ormek/AppConfig.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "tools/resbuild/ResBuild.h"

namespace fs = std::filesystem;
using ormek::ResourceModule;

namespace {

// Together these give 16 x 32 = 512 assets of 2048 bytes, 1 MiB of content before packing.
constexpr int kBundles = 16;
constexpr int kAssetsPerBundle = 32;
constexpr size_t kAssetBytes = 2048;

// Content of kBundles bundles, packed once per process into a scratch folder.
struct Fixture {
    fs::path root;
    Fixture() {
        engine::Debug::SetStderr(false);
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "tuoluo-resbench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        for (int b = 0; b < kBundles; ++b)
            for (int a = 0; a < kAssetsPerBundle; ++a) {
                // The folder levels become the names the benchmarks ask for:
                // content/Game/B3/T5.txt is asset T5 in bundle B3 of Game.
                fs::path p = root / "content/Game" / ("B" + std::to_string(b)) /
                             ("T" + std::to_string(a) + ".txt");
                fs::create_directories(p.parent_path());
                // Each file repeats a single letter, shifted by bundle: a = 25, b = 3 gives 28 %
                // 26 = 2, the letter c.
                std::string text(kAssetBytes, char('a' + (a + b) % 26));
                std::ofstream(p) << text;
            }
        resbuild::Options o;
        o.contentDir = (root / "content").string();
        o.outDir = (root / "out").string();
        o.archivePath = (root / "streaming/Res.zip").string();
        o.password = ormek::AppConfig::ResZipPassword();
        o.appVersion = engine::Application::version();
        std::string error;
        if (!resbuild::Build(o, nullptr, &error)) std::abort();
        // The archive goes under streaming and the started module's data under data. Both paths
        // must be set before a module starts, which is why every benchmark calls Shared() first.
        engine::Application::SetStreamingAssetsPath((root / "streaming").string());
        engine::Application::SetPersistentDataPath((root / "data").string());
    }
    ~Fixture() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Empties the data folder but leaves the packed archive alone, so the next start has to unpack
    // again.
    void ClearData() {
        std::error_code ec;
        fs::remove_all(root / "data", ec);
        fs::create_directories(root / "data");
    }
};

// Built on the first call and kept until the process exits. Callers fetch it before their timed
// loop, so packing is not measured.
Fixture& Shared() {
    static Fixture f;
    return f;
}

// Starts the module with a null load view and runs the engine until the module's state is Start,
// with 600 as the limit passed to RunUntil.
ResourceModule* StartAndWait(engine::TestEngine& t) {
    auto* m = ormek::Manager_ManagerModel::Instance()->StartModule<ResourceModule>(
        {}, {std::shared_ptr<ormek::ILoadViewComp>()});
    t.RunUntil([m] { return m->State == ormek::ModelBaseState::Start; }, 600);
    return m;
}

void ColdStart(benchmark::State& state) {
    auto& f = Shared();
    for (auto _ : state) {
        // Clearing the folder is left out of the time, while creating and destroying the engine is
        // counted.
        state.PauseTiming();
        f.ClearData();
        state.ResumeTiming();
        engine::TestEngine t;
        benchmark::DoNotOptimize(StartAndWait(t));
    }
    state.counters["bundles"] = kBundles;
    state.counters["archive_bytes"] = double(fs::file_size(f.root / "streaming/Res.zip"));
}
BENCHMARK(ColdStart)->Unit(benchmark::kMillisecond);

void WarmStart(benchmark::State& state) {
    auto& f = Shared();
    f.ClearData();
    {
        // An untimed start fills the data folder. The block ends this engine before the loop makes
        // its own, and the data stays on disk for the timed starts.
        engine::TestEngine t;
        StartAndWait(t);
    }
    for (auto _ : state) {
        engine::TestEngine t;
        benchmark::DoNotOptimize(StartAndWait(t));
    }
}
BENCHMARK(WarmStart)->Unit(benchmark::kMicrosecond);

void BundleLoad(benchmark::State& state) {
    auto& f = Shared();
    f.ClearData();
    engine::TestEngine t;
    auto* m = StartAndWait(t);
    int i = 0;
    for (auto _ : state) {
        // Goes round the bundles in order, B0 to B15 and then B0 again, so the unload below must
        // precede the next visit. The measured rate covers both the load and the unload.
        std::string bundle = "B" + std::to_string(i++ % kBundles);
        benchmark::DoNotOptimize(m->LoadAssetBundle("Game", bundle).get());
        m->UnloadBundle("Game", bundle);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BundleLoad)->Unit(benchmark::kMicrosecond);

void AssetLoad(benchmark::State& state) {
    auto& f = Shared();
    f.ClearData();
    engine::TestEngine t;
    auto* m = StartAndWait(t);
    // Opens the bundle before timing, so the loop measures assets and not the first opening of B0.
    m->LoadAssetBundle("Game", "B0");
    int i = 0;
    for (auto _ : state) {
        // Released after each load, so every load builds the asset from the bundle again.
        std::string asset = "T" + std::to_string(i++ % kAssetsPerBundle);
        benchmark::DoNotOptimize(m->LoadAsset<engine::TextAsset>("Game", "B0", asset).get());
        m->UnloadAsset("Game", "B0", asset);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AssetLoad);

void CachedAssetLoad(benchmark::State& state) {
    auto& f = Shared();
    f.ClearData();
    engine::TestEngine t;
    auto* m = StartAndWait(t);
    // This first load is not timed, and nothing unloads T1 afterwards, so the loop measures
    // repeated requests for an asset already loaded.
    m->LoadAsset<engine::TextAsset>("Game", "B0", "T1");
    for (auto _ : state)
        benchmark::DoNotOptimize(m->LoadAsset<engine::TextAsset>("Game", "B0", "T1").get());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CachedAssetLoad);

} // namespace

BENCHMARK_MAIN();
