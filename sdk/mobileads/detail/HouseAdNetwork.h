#pragma once
// The house-ad network: decides each load (fill, no fill or failure, after the latency), plays
// full-screen ads one at a time and keeps the banners. Loads and shows may be asked for from
// any thread; the network advances on the main loop (Tick, from an engine system it installs
// on Initialize) and raises every event on the event thread. Time is the engine clock's real
// time, so a manual clock makes everything deterministic.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sdk/mobileads/AdTypes.h"
#include "sdk/mobileads/HouseAdSettings.h"
#include "sdk/mobileads/HouseAdTestController.h"
#include "sdk/mobileads/detail/AdCore.h"

namespace mobileads::detail {

class AdOverlay;
class BannerStrip;

class HouseAdNetwork {
public:
    using Completion = std::function<void(const LoadAdError*)>;
    using RewardCall = std::function<void(const Reward&)>;

    static HouseAdNetwork& Get();

    // Reads the settings, joins the current engine's frame loop and answers on the event thread.
    void Initialize(std::function<void(const InitializationStatus&)> done);
    // Any thread. COMPLETION (static loads) answers instead of the loaded/failed events.
    void RequestLoad(const std::shared_ptr<AdCore>& ad, Completion completion = nullptr);
    // Any thread. Fails at once (failed-to-show event) when the ad is not loaded.
    void RequestShow(const std::shared_ptr<AdCore>& ad, RewardCall reward = nullptr);
    // Any thread: takes the ad off the screen and out of the network; no further events.
    void Destroy(const std::shared_ptr<AdCore>& ad);

    void Tick();   // main thread
    void Detach(); // main thread: the engine that ticked the network is going away

    // The test controller's levers.
    void Configure(const HouseAdSettings& settings);
    HouseAdSettings Current();
    void ForceLoad(LoadOutcome outcome);
    void ForcePresent(PresentOutcome outcome);
    void PressClose();  // main thread
    void ClickBanner(); // main thread
    HouseAdStatus Status();
    void Reset();

private:
    struct PendingLoad {
        std::shared_ptr<AdCore> ad;
        Completion completion;
        std::optional<LoadOutcome> forced;
        double due = -1; // set by the first Tick that sees it
    };
    struct Presentation {
        std::shared_ptr<AdCore> ad;
        RewardCall reward;
        std::optional<PresentOutcome> forced;
        std::string creative;
        double start = -1;
        bool rewarded = false; // the kind pays
        bool rewardGiven = false;
        bool closeRequested = false;
        int frames = 0;
    };
    struct Banner {
        std::shared_ptr<AdCore> ad;
        std::string creative;
        bool visible = false; // filled
        double openedAt = -1; // clicked: the full-screen creative is up
    };

    HouseAdNetwork() = default;
    static void Raise(const std::shared_ptr<AdCore>& ad, std::function<void(AdCore&)> fire);
    LoadOutcome Decide(const PendingLoad& load);
    std::string NextCreative();
    void StartPresentation(double now);
    void AdvancePresentation(double now);
    void EndPresentation();
    void SyncVisuals();
    bool Windowed() const;

    std::mutex mutex_;
    bool initialised_ = false;
    bool joined_ = false; // an engine system ticks us
    HouseAdSettings settings_;
    std::mt19937 random_{std::random_device{}()};
    std::vector<PendingLoad> loads_;
    std::deque<Presentation> shows_; // front: on screen (start >= 0) or next
    std::vector<Banner> banners_;
    std::deque<LoadOutcome> forcedLoads_;
    std::deque<PresentOutcome> forcedPresents_;
    size_t creativeTurn_ = 0;
    HouseAdStatus counters_;

    // Main thread only.
    std::unique_ptr<AdOverlay> overlay_;
    std::unique_ptr<BannerStrip> strip_;
};

} // namespace mobileads::detail
