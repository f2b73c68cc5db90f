// What the main thread pays in one frame for the work that touches the disk or the network:
// a player preference save, web requests landing (in memory and into files, several at once),
// and reading a bundle as the resource module does. Every case times each frame on its own
// and reports the worst frame, the 99th percentile and the median in milliseconds (the frame
// budget the game keeps for such work is 1 ms).
//
// The download size comes from TUOLUO_BENCH_DOWNLOAD_MB (default 4):
//   TUOLUO_BENCH_DOWNLOAD_MB=32 build/bin/bench_MainThreadHitchBench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "bench/engine/WebBenchPeer.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestPump.h"
#include "ormek/Modules/FileTools/FilesTools.h"
#include "ormek/Modules/VersionManagerModule/VersionFiles.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Frame times of one case, summarised into the benchmark's counters.
class FrameTimes {
public:
    void Add(double ms) { samples_.push_back(ms); }
    void Report(benchmark::State& state, const std::string& prefix = "") {
        if (samples_.empty()) return;
        std::sort(samples_.begin(), samples_.end());
        auto at = [&](double q) {
            size_t i = size_t(q * double(samples_.size() - 1) + 0.5);
            return samples_[std::min(i, samples_.size() - 1)];
        };
        state.counters[prefix + "max_ms"] = samples_.back();
        state.counters[prefix + "p99_ms"] = at(0.99);
        state.counters[prefix + "median_ms"] = at(0.5);
        state.counters[prefix + "frames"] = double(samples_.size());
        // On a loaded machine a frame can lose the processor for milliseconds: the count of
        // frames over budget tells a rare stall from a cost paid every time.
        state.counters[prefix + "over_1ms"] =
            double(samples_.end() - std::upper_bound(samples_.begin(), samples_.end(), 1.0));
    }

private:
    std::vector<double> samples_;
};

// --- player preferences ----------------------------------------------------------------

// A player record of the size the game keeps (a few tops, counters and the account's name).
std::string PlayerRecord(int change) {
    std::string json = R"({"Id":"p-000123","Name":"bench player","Level":12,"Exp":)" +
                       std::to_string(change) + R"(,"Gold":)" + std::to_string(1000 + change) +
                       R"(,"SelectTL":3,"Tuoluos":[)";
    for (int i = 0; i < 24; ++i)
        json += (i ? "," : "") + std::string(R"({"Id":)") + std::to_string(i) +
                R"(,"Own":true,"Kills":)" + std::to_string(i * 7 + change) + "}";
    return json + R"(],"Bombs":4,"Nation":86})";
}

// The game's save after a battle: the whole record rewritten, then the explicit Save.
void PrefsRecordSave(benchmark::State& state) {
    FrameTimes frames;
    int change = 0;
    for (auto _ : state) {
        std::string record = PlayerRecord(++change);
        auto start = Clock::now();
        benchmark::DoNotOptimize(engine::PlayerPrefs::SetString("bench.PlayerData", record));
        engine::PlayerPrefs::Save();
        frames.Add(MillisecondsSince(start));
    }
    frames.Report(state);
}
BENCHMARK(PrefsRecordSave)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A settings change: a few small values in one frame.
void PrefsSettingsChange(benchmark::State& state) {
    FrameTimes frames;
    int change = 0;
    for (auto _ : state) {
        ++change;
        auto start = Clock::now();
        engine::PlayerPrefs::SetFloat("bench.sound", float(change % 10) / 10.0f);
        engine::PlayerPrefs::SetFloat("bench.music", float(change % 7) / 7.0f);
        engine::PlayerPrefs::SetInt("bench.nation", change % 200);
        frames.Add(MillisecondsSince(start));
    }
    frames.Report(state);
}
BENCHMARK(PrefsSettingsChange)->UseRealTime()->Unit(benchmark::kMicrosecond);

// --- web requests ----------------------------------------------------------------------

using benchpeer::DownloadBytes;
using benchpeer::Peer;

fs::path Scratch(const std::string& name) {
    auto dir = fs::path(TUOLUO_BINARY_DIR) / "bench-scratch" / "hitch";
    fs::create_directories(dir);
    return dir / name;
}

// FILES downloads into files and MEMORY requests into memory run at once, each of
// DownloadBytes(); the game polls once per 60 Hz frame. Every poll is one frame's cost; the
// polls in which a request completed are also reported on their own ("done_").
void RunConcurrentRequests(benchmark::State& state, int files, int memory) {
    auto* peer = Peer();
    if (!peer) {
        state.SkipWithError("the web peer did not start");
        return;
    }
    const std::string url = peer->Url("/bytes?n=" + std::to_string(DownloadBytes()));
    FrameTimes polls, completions;
    for (auto _ : state) {
        std::vector<engine::WebRequestPtr> requests;
        for (int i = 0; i < files; ++i)
            requests.push_back(engine::WebRequest::GetFile(
                url, Scratch("file" + std::to_string(i) + ".bin").string()));
        for (int i = 0; i < memory; ++i) {
            auto request = engine::WebRequest::Get(url);
            request->SetMaxBodyBytes(DownloadBytes());
            requests.push_back(request);
        }
        for (auto& r : requests)
            r->Send();
        size_t done = 0;
        while (done < requests.size()) {
            auto start = Clock::now();
            engine::WebRequestPump::Poll();
            double ms = MillisecondsSince(start);
            polls.Add(ms);
            size_t nowDone = size_t(std::count_if(requests.begin(), requests.end(),
                                                  [](auto& r) { return r->isDone(); }));
            if (nowDone > done) completions.Add(ms);
            done = nowDone;
            if (done < requests.size())
                std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
        for (auto& r : requests)
            if (!r->succeeded()) {
                state.SkipWithError(("request failed: " + r->error()).c_str());
                return;
            }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files + memory) *
                            int64_t(DownloadBytes()));
    state.counters["each_MB"] = double(DownloadBytes()) / (1024.0 * 1024.0);
    polls.Report(state);
    completions.Report(state, "done_");
}

void WebPollOneFileDownload(benchmark::State& state) {
    RunConcurrentRequests(state, 1, 0);
}
BENCHMARK(WebPollOneFileDownload)->UseRealTime()->Unit(benchmark::kMillisecond);

void WebPollOneMemoryRequest(benchmark::State& state) {
    RunConcurrentRequests(state, 0, 1);
}
BENCHMARK(WebPollOneMemoryRequest)->UseRealTime()->Unit(benchmark::kMillisecond);

// Several at once, as a hot update with its version files and bundles does.
void WebPollConcurrent(benchmark::State& state) {
    RunConcurrentRequests(state, 3, 2);
}
BENCHMARK(WebPollConcurrent)->UseRealTime()->Unit(benchmark::kMillisecond);

// --- bundles ---------------------------------------------------------------------------

// The game's own bundles from this build tree's resource build, largest first; a made-up
// bundle of the largest game bundle's size when the resource build has not run.
std::vector<fs::path> GameBundles() {
    std::vector<fs::path> found;
    fs::path root = fs::path(TUOLUO_BINARY_DIR) / "resbuild";
    std::error_code ec;
    if (fs::is_directory(root, ec))
        for (auto& entry : fs::recursive_directory_iterator(root, ec))
            if (entry.path().extension() == ".zyph") found.push_back(entry.path());
    std::sort(found.begin(), found.end(),
              [](auto& a, auto& b) { return fs::file_size(a) > fs::file_size(b); });
    if (found.empty()) {
        engine::AssetBundleWriter w("bench/sound");
        for (int i = 0; i < 40; ++i)
            w.Add("S" + std::to_string(i), "sound/S" + std::to_string(i) + ".txt", "Text",
                  std::string(32 << 10, char('a' + i % 26)));
        fs::path path = Scratch("sound.zyph");
        std::ofstream(path, std::ios::binary) << w.Finish();
        found.push_back(path);
    }
    return found;
}

// As the resource module loads a bundle on first use (AssetBundleComp::LoadAssetBundle): the
// file read whole, then checked and indexed. Arg 0 is the largest game bundle, 1 the next...
void BundleReadAndOpen(benchmark::State& state) {
    engine::Debug::SetStderr(false);
    auto bundles = GameBundles();
    size_t which = std::min(size_t(state.range(0)), bundles.size() - 1);
    const fs::path path = bundles[which];
    FrameTimes frames;
    for (auto _ : state) {
        auto start = Clock::now();
        auto bundle = engine::AssetBundle::LoadFromMemory(
            ormek::FilesTools::ReadFileToStr(path.string()), path.string());
        frames.Add(MillisecondsSince(start));
        if (!bundle) {
            state.SkipWithError(("cannot open " + path.string()).c_str());
            return;
        }
        bundle->Unload(true);
    }
    state.SetLabel(path.parent_path().filename().string() + "/" + path.filename().string());
    state.counters["bundle_KB"] = double(fs::file_size(path)) / 1024.0;
    frames.Report(state);
}
BENCHMARK(BundleReadAndOpen)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A hot update installing one downloaded bundle (VersionManagerModule::Install): its MD5
// against the list, the copy into the resource folder replacing the old one, and the
// rewritten asset list. Arg 0 does it in the frame the file lands, as the version manager
// once did; arg 1 as it does now, on a worker thread, the frames paying only for starting it
// and looking at its future once each until it is done.
void HotUpdateInstall(benchmark::State& state) {
    engine::Debug::SetStderr(false);
    const fs::path bundle = GameBundles().front();
    const std::string downloaded = bundle.string();
    const std::string md5 = ormek::versionfiles::Md5OfFile(downloaded);
    const std::string target = Scratch("installed.zyph").string();
    const std::string list = Scratch("AssetInfo.json").string();
    const std::string listJson(8 << 10, ' '); // about the game's asset list
    auto install = [&] {
        std::string why;
        return ormek::versionfiles::SameDigest(ormek::versionfiles::Md5OfFile(downloaded), md5) &&
               ormek::versionfiles::CopyFileReplacing(downloaded, target, &why) &&
               ormek::versionfiles::WriteFileReplacing(list, listJson, &why);
    };
    const bool onWorker = state.range(0) == 1;
    FrameTimes frames;
    for (auto _ : state) {
        bool ok = false;
        if (!onWorker) {
            auto start = Clock::now();
            ok = install();
            frames.Add(MillisecondsSince(start));
        } else {
            auto start = Clock::now();
            auto pending = std::async(std::launch::async, install);
            frames.Add(MillisecondsSince(start));
            for (;;) {
                std::this_thread::sleep_for(std::chrono::microseconds(16667));
                start = Clock::now();
                bool ready = pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                if (ready) ok = pending.get();
                frames.Add(MillisecondsSince(start));
                if (ready) break;
            }
        }
        if (!ok) {
            state.SkipWithError("install failed");
            return;
        }
    }
    state.SetLabel(std::string(onWorker ? "worker " : "frame ") + bundle.filename().string());
    state.counters["bundle_KB"] = double(fs::file_size(downloaded)) / 1024.0;
    frames.Report(state);
}
BENCHMARK(HotUpdateInstall)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "tuoluo-hitch-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return 1;
    engine::PlayerPrefs::SetFolder(folder);

    benchmark::Initialize(&argc, argv);
    int status = 0;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        status = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();

    engine::WebRequestPump::AbortAll();
    engine::PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
