// Unpacking a 50 MB password archive of 500 files with ZipTools.UnzipFile, its per-frame
// yields run back to back, beside Info-ZIP's `unzip -P` on the same archive in the same run.
// "writes" counts the write system calls of one unpacking (from /proc/self/io).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <sys/resource.h>

#include "engine/core/Debug.h"
#include "ormek/Modules/FileTools/ZipTools.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 500;
// Must stay a multiple of 8, because the fill loop writes whole 8-byte words: 102400 / 8 = 12800
// words per file. With a remainder, the last replace would lengthen the string.
constexpr std::size_t kFileSize = 100 * 1024; // 500 x 100 KiB, stored nearly incompressible
// Used both for packing and for the shell command below, where it stands in single quotes because
// of its space. It must not contain a single quote itself.
const char* kPassword = "bench password";

fs::path Root() {
    return fs::path(TUOLUO_BINARY_DIR) / "bench-data" / "unzip";
}

void Run(engine::Routine routine) {
    while (routine.MoveNext()) {
    }
}

// Builds the archive once per build tree; later runs reuse it.
const std::string& Archive() {
    static const std::string archive = [] {
        fs::path path = Root() / "files50.zip";
        // Existence of the file alone decides reuse, so a change to the constants above takes
        // effect only once the old archive is deleted.
        if (fs::exists(path)) return path.string();
        fs::path source = Root() / "source" / "res";
        fs::create_directories(source);
        // The fixed seed gives the same contents in every build tree, which keeps results
        // comparable.
        std::mt19937_64 random(42);
        std::string content(kFileSize, '\0');
        for (int i = 0; i < kFiles; ++i) {
            for (std::size_t k = 0; k < kFileSize; k += 8) {
                std::uint64_t word = random();
                content.replace(k, 8, reinterpret_cast<const char*>(&word), 8);
            }
            // Spreads the files over ten folders of 50 each; file 123 goes into group3.
            fs::path folder = source / ("group" + std::to_string(i % 10));
            fs::create_directories(folder);
            std::ofstream(folder / ("file" + std::to_string(i) + ".bin"), std::ios::binary)
                << content;
        }
        Run(ormek::ZipTools::Zip({source.string()}, path.string(), kPassword, {}, {}));
        fs::remove_all(Root() / "source");
        return path.string();
    }();
    return archive;
}

// The peak covers the whole life of the process, so it includes building the archive when this run
// had to do that. Linux reports it in KiB.
long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Write system calls made by this process so far; -1 when the kernel does not say.
std::int64_t WriteCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

void BM_UnzipFileRoutine(benchmark::State& state) {
    engine::Debug::SetStderr(false);
    const std::string& archive = Archive();
    const fs::path out = Root() / "out-routine";
    std::int64_t frames = 0;
    std::int64_t writes = 0;
    bool ok = true;
    for (auto _ : state) {
        // Deleting the previous output is inside the timed loop here and in the Info-ZIP case, so
        // both carry that cost.
        fs::remove_all(out);
        auto routine = ormek::ZipTools::UnzipFile(
            archive, out.string(), kPassword, {},
            [&](bool success, const std::string&) { ok = ok && success; });
        // Read after the deletion, so the difference covers the unpacking loop only. If the
        // counter is unavailable, both readings are -1 and add 0.
        const std::int64_t before = WriteCalls();
        while (routine.MoveNext())
            ++frames;
        writes += WriteCalls() - before;
    }
    if (!ok) state.SkipWithError("unpacking failed");
    // Counts unpacked bytes, 500 x 102400 = 51200000 per iteration, not the archive's size.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kFiles * std::int64_t(kFileSize));
    state.counters["archive_MB"] = double(fs::file_size(archive)) / 1e6;
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["peak_rss_MiB"] = double(PeakRssKiB()) / 1024.0;
    state.counters["writes"] = double(writes) / double(state.iterations());
}
BENCHMARK(BM_UnzipFileRoutine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InfoZipUnzip(benchmark::State& state) {
    const std::string& archive = Archive();
    const fs::path out = Root() / "out-infozip";
    const std::string command = "unzip -q -o -P '" + std::string(kPassword) + "' '" + archive +
                                "' -d '" + out.string() + "' >/dev/null 2>&1";
    for (auto _ : state) {
        fs::remove_all(out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kFiles * std::int64_t(kFileSize));
}
// Wall time is needed because the work happens in a child process, whose processor time is not
// this thread's.
BENCHMARK(BM_InfoZipUnzip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
