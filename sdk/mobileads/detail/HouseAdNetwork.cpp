/*
 * Simulates an ad network for the SDK. Public calls only record requests under mutex_; Tick, run
 * once per frame by the joined engine, decides due loads, moves the one presentation forward and
 * then brings the window in line. Results leave through Raise, which queues them on the event
 * thread, so handlers never run under the lock and may call back in. Without a joined engine
 * nothing ticks, and requests stay pending.
 */
#include "sdk/mobileads/detail/HouseAdNetwork.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "sdk/mobileads/AdUnitId.h"
#include "sdk/mobileads/detail/AdOverlay.h"
#include "sdk/mobileads/detail/EventThread.h"

namespace mobileads::detail {

namespace {

const char* const kCreatives[] = {"top", "arena", "tip"};

// Ticks the network once per frame; tells it when its engine goes away.
class NetworkSystem : public engine::EngineSystem {
public:
    // The system dies with its engine, so this is the moment to let go of that engine's scene
    // objects.
    ~NetworkSystem() override { HouseAdNetwork::Get().Detach(); }
    void OnUpdate() override { HouseAdNetwork::Get().Tick(); }
};

// The engine that already has a NetworkSystem; it stops a second Initialize from ticking the
// network twice per frame.
engine::Engine* joinedEngine = nullptr; // main thread only

bool Rewards(AdKind kind) {
    return kind == AdKind::Rewarded || kind == AdKind::RewardedInterstitial;
}

// Shortest form that reads back the same: 10 gives "10" and 2.5 gives "2.5", without the trailing
// zeros of std::to_string.
std::string AmountText(double amount) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

} // namespace

HouseAdNetwork& HouseAdNetwork::Get() {
    static HouseAdNetwork network;
    return network;
}

// The captured pointer keeps the ad alive until its event has run. Destruction is checked when the
// event runs, not when it is queued, so events still waiting when the ad is destroyed are dropped.
void HouseAdNetwork::Raise(const std::shared_ptr<AdCore>& ad, std::function<void(AdCore&)> fire) {
    EventThread::Post([ad, fire = std::move(fire)] {
        if (!ad->destroyed) fire(*ad);
    });
}

void HouseAdNetwork::Initialize(std::function<void(const InitializationStatus&)> done) {
    {
        std::lock_guard lock(mutex_);
        // Settings are read once. Configure also sets initialised_, so a test's settings given
        // before Initialize are not overwritten.
        if (!initialised_) settings_ = HouseAdSettings::FromSettings();
        initialised_ = true;
    }
    if (auto* e = engine::Engine::CurrentOrNull(); e && e != joinedEngine) {
        e->AddSystem(std::make_unique<NetworkSystem>());
        joinedEngine = e;
    }
    // Queued even when no engine was there to join; a later Initialize can still join one.
    if (done) EventThread::Post([done = std::move(done)] { done(InitializationStatus{}); });
}

void HouseAdNetwork::RequestLoad(const std::shared_ptr<AdCore>& ad, Completion completion) {
    std::lock_guard lock(mutex_);
    if (ad->destroyed) return;
    counters_.loadsRequested++;
    ad->loaded_ = false;
    // The due time of -1 means "not timed yet". Tick sets it, so the latency counts from the first
    // frame after the request.
    PendingLoad load{ad, std::move(completion), std::nullopt, -1};
    // Bound at the request, so forced outcomes follow the order of requests.
    if (!forcedLoads_.empty()) {
        load.forced = forcedLoads_.front();
        forcedLoads_.pop_front();
    }
    // A second load of the same ad replaces the first.
    std::erase_if(loads_, [&](const PendingLoad& l) { return l.ad == ad; });
    // A replaced load vanishes without an event or completion, and a forced outcome it had taken
    // is spent.
    loads_.push_back(std::move(load));
    // A banner is recorded once and stays invisible until a load fills. A reload leaves the record
    // alone, so the old creative stays up meanwhile.
    if (ad->kind == AdKind::Banner &&
        std::none_of(banners_.begin(), banners_.end(), [&](auto& b) { return b.ad == ad; }))
        banners_.push_back(Banner{ad, {}, false, -1});
}

// Accepts or refuses a show at once, but opens nothing: an accepted ad waits in shows_ for the
// next Tick. Refusals arrive as failedToShow events.
void HouseAdNetwork::RequestShow(const std::shared_ptr<AdCore>& ad, RewardCall reward) {
    std::lock_guard lock(mutex_);
    if (ad->destroyed) return;
    counters_.showsRequested++;
    auto fail = [&](int code, const char* message) {
        AdError error{code, message};
        Raise(ad, [error](AdCore& a) { a.failedToShow.Raise(error); });
    };
    if (!ad->loaded_) {
        if (ad->used)
            fail(AdErrorCode::AdAlreadyUsed, "The ad has already been shown.");
        else
            fail(AdErrorCode::AdNotReady, "The ad is not ready.");
        return;
    }
    // Tested after the loaded check and before any flag changes, so a refused ad stays loaded and
    // can be shown later. It also keeps shows_ to one entry at most.
    if (!shows_.empty()) {
        fail(AdErrorCode::AnotherAdShowing, "Another ad is already showing.");
        return;
    }
    ad->loaded_ = false;
    ad->used = true;
    Presentation p;
    p.ad = ad;
    p.reward = std::move(reward);
    p.creative = ad->creative;
    p.rewarded = Rewards(ad->kind);
    // Taken by accepted shows only; a refused one leaves the forced outcome for the next.
    if (!forcedPresents_.empty()) {
        p.forced = forcedPresents_.front();
        forcedPresents_.pop_front();
    }
    shows_.push_back(std::move(p));
}

void HouseAdNetwork::Destroy(const std::shared_ptr<AdCore>& ad) {
    {
        std::lock_guard lock(mutex_);
        // The exchange lets a single caller through, so a repeated Destroy is harmless and counted
        // once.
        if (ad->destroyed.exchange(true)) return;
        ad->loaded_ = false;
        counters_.destroyed++;
        std::erase_if(loads_, [&](const PendingLoad& l) { return l.ad == ad; });
        std::erase_if(banners_, [&](const Banner& b) { return b.ad == ad; });
        // An ad destroyed while on screen just disappears, with no closed event.
        std::erase_if(shows_, [&](const Presentation& p) { return p.ad == ad; });
    }
    // Outside the lock, because dropping handlers destroys what they captured, and that may call
    // back into the network.
    ad->ClearHandlers();
}

// Failure is drawn first and fill only among the rest: with a failure rate of 0.2 and a fill rate
// of 0.5, 20% fail, 40% fill and 40% find no ad. Draws lie in [0, 1), so a rate of 0 never hits
// and a rate of 1 always does. The caller holds mutex_, which also guards random_.
LoadOutcome HouseAdNetwork::Decide(const PendingLoad& load) {
    if (load.forced) return *load.forced;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    if (u(random_) < settings_.failureRate) return LoadOutcome::Failure;
    return u(random_) < settings_.fillRate ? LoadOutcome::Fill : LoadOutcome::NoFill;
}

// Goes round the list: top, arena, tip, top. Only filled loads take a turn.
std::string HouseAdNetwork::NextCreative() {
    return kCreatives[creativeTurn_++ % std::size(kCreatives)];
}

void HouseAdNetwork::Tick() {
    double now = engine::Time::realtimeSinceStartup();
    {
        std::lock_guard lock(mutex_);
        std::vector<PendingLoad> due;
        // With a latency of 1, a load first seen at 10.0 is due at 11.0. With 0 it is due in this
        // same tick.
        for (auto& l : loads_)
            if (l.due < 0) l.due = now + settings_.latency;
        for (auto it = loads_.begin(); it != loads_.end();) {
            if (it->due <= now) {
                due.push_back(std::move(*it));
                it = loads_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& l : due) {
            LoadAdError error;
            // Checked before Decide, so a bad id fails even when a fill was forced.
            if (!IsValidAdUnitId(l.ad->adUnitId)) {
                error.code = AdErrorCode::InvalidRequest;
                error.message = "Invalid ad unit id: \"" + l.ad->adUnitId + "\"";
            } else {
                switch (Decide(l)) {
                case LoadOutcome::Fill:
                    break;
                case LoadOutcome::NoFill:
                    error.code = AdErrorCode::NoFill;
                    error.message = "No fill.";
                    break;
                case LoadOutcome::Failure:
                    error.code = AdErrorCode::NetworkError;
                    error.message = "Network error: the ad server did not answer.";
                    break;
                }
            }
            // The message doubles as the success flag, so every failing case above must set one.
            bool filled = error.message.empty();
            if (filled) {
                l.ad->creative = NextCreative();
                l.ad->loaded_ = true;
                for (auto& b : banners_)
                    if (b.ad == l.ad) {
                        b.visible = true;
                        b.creative = l.ad->creative;
                    }
            }
            if (l.completion) {
                // A completion takes the place of the loaded and failedToLoad events. The error
                // pointer refers to the lambda's own copy and is valid only during the call.
                Raise(l.ad, [c = std::move(l.completion), filled, error](AdCore&) {
                    c(filled ? nullptr : &error);
                });
            } else if (filled) {
                Raise(l.ad, [](AdCore& a) { a.loaded.Raise(); });
            } else {
                Raise(l.ad, [error](AdCore& a) { a.failedToLoad.Raise(error); });
            }
        }
        // Starting and advancing never share a tick, so a forced Reward or DismissBeforeReward
        // closes one frame after opening.
        if (!shows_.empty()) {
            if (shows_.front().start < 0)
                StartPresentation(now);
            else
                AdvancePresentation(now);
        }
        // A clicked banner counts as open for the ad duration and then reports closed.
        for (auto& b : banners_)
            if (b.openedAt >= 0 && now - b.openedAt >= settings_.duration) {
                b.openedAt = -1;
                Raise(b.ad, [](AdCore& a) { a.closed.Raise(); });
            }
    }
    // Called after the lock is released, since it takes mutex_ itself.
    SyncVisuals();
}

void HouseAdNetwork::StartPresentation(double now) {
    Presentation& p = shows_.front();
    if (p.forced == PresentOutcome::PresentFailure) {
        AdError error{AdErrorCode::InternalError, "The ad failed to present."};
        Raise(p.ad, [error](AdCore& a) { a.failedToShow.Raise(error); });
        // Ends the reference p, so the event had to be queued before it.
        shows_.pop_front();
        return;
    }
    p.start = now;
    Raise(p.ad, [](AdCore& a) { a.opened.Raise(); });
    // App-open ads alone report an impression and its value here, queued after opened.
    if (p.ad->kind == AdKind::AppOpen) {
        AdValue value{settings_.currencyCode, settings_.impressionValue};
        Raise(p.ad, [](AdCore& a) { a.impression.Raise(); });
        Raise(p.ad, [value](AdCore& a) { a.paid.Raise(value); });
    }
}

void HouseAdNetwork::AdvancePresentation(double now) {
    Presentation& p = shows_.front();
    p.frames++;
    // Pays at most once, and only kinds that reward. A callback given to the show replaces the
    // earnedReward event.
    auto pay = [&] {
        if (!p.rewarded || p.rewardGiven) return;
        p.rewardGiven = true;
        Reward reward{settings_.rewardType, settings_.rewardAmount};
        if (p.reward)
            Raise(p.ad, [cb = p.reward, reward](AdCore&) { cb(reward); });
        else
            Raise(p.ad, [reward](AdCore& a) { a.earnedReward.Raise(reward); });
    };
    // A close request alone ends the ad unpaid. If the duration has also run out by this frame,
    // pay below still queues the reward ahead of the closed event.
    bool end = p.closeRequested;
    if (p.forced == PresentOutcome::DismissBeforeReward) end = true;
    if (p.forced == PresentOutcome::Reward) {
        pay();
        end = true;
    }
    if (now - p.start >= settings_.duration) {
        pay();
        // In a window the ad stays until the close button is pressed, however long that takes.
        if (!Windowed()) end = true; // nobody to press the button
    }
    if (end) EndPresentation();
}

void HouseAdNetwork::EndPresentation() {
    // Moved out before the pop, so the ad is still held while its closed event is queued.
    Presentation p = std::move(shows_.front());
    shows_.pop_front();
    Raise(p.ad, [](AdCore& a) { a.closed.Raise(); });
}

bool HouseAdNetwork::Windowed() const {
    return engine::RenderSystem::Find() != nullptr;
}

// Copies what is to be drawn under the lock and touches scene objects after it, as building
// widgets and reading the bundle should not hold up other threads. Overlay and strip exist only
// while there is something to show.
void HouseAdNetwork::SyncVisuals() {
    if (!Windowed()) return;
    std::optional<OverlayState> state;
    std::string banner;
    std::string bundle;
    {
        std::lock_guard lock(mutex_);
        bundle = settings_.creatives;
        if (!shows_.empty() && shows_.front().start >= 0) {
            const Presentation& p = shows_.front();
            OverlayState s;
            s.kind = AdKindName(p.ad->kind);
            s.creative = p.creative;
            s.rewarded = p.rewarded;
            s.countdown = std::max(0.0, settings_.duration -
                                            (engine::Time::realtimeSinceStartup() - p.start));
            s.rewardGiven = p.rewardGiven;
            s.closeable = !p.rewarded || p.rewardGiven;
            s.rewardText = AmountText(settings_.rewardAmount) + " " + settings_.rewardType;
            state = s;
        }
        // The last visible banner wins; ClickBanner searches from the back to hit the same one.
        for (auto& b : banners_)
            if (b.visible) banner = b.creative;
    }
    if (state) {
        // The bundle path is fixed when the overlay is made, so a changed setting applies from the
        // next overlay on.
        if (!overlay_) overlay_ = AdOverlay::Create(bundle, [] { Get().PressClose(); });
        if (overlay_) overlay_->Update(*state);
    } else {
        overlay_.reset();
    }
    if (!banner.empty()) {
        if (!strip_) strip_ = BannerStrip::Create(bundle, [] { Get().ClickBanner(); });
        if (strip_) strip_->Show(banner);
    } else {
        strip_.reset();
    }
}

void HouseAdNetwork::Detach() {
    // Forget must come before the resets, or the destructors would destroy objects of an engine
    // that is itself going away.
    if (overlay_) overlay_->Forget();
    if (strip_) strip_->Forget();
    overlay_.reset();
    strip_.reset();
    joinedEngine = nullptr;
}

void HouseAdNetwork::Configure(const HouseAdSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
    initialised_ = true;
}

HouseAdSettings HouseAdNetwork::Current() {
    std::lock_guard lock(mutex_);
    return settings_;
}

void HouseAdNetwork::ForceLoad(LoadOutcome outcome) {
    std::lock_guard lock(mutex_);
    forcedLoads_.push_back(outcome);
}

void HouseAdNetwork::ForcePresent(PresentOutcome outcome) {
    std::lock_guard lock(mutex_);
    forcedPresents_.push_back(outcome);
}

// Only leaves a flag for the next Tick. A show that has not opened yet ignores the press.
void HouseAdNetwork::PressClose() {
    std::lock_guard lock(mutex_);
    if (!shows_.empty() && shows_.front().start >= 0) shows_.front().closeRequested = true;
}

void HouseAdNetwork::ClickBanner() {
    double now = engine::Time::realtimeSinceStartup();
    std::lock_guard lock(mutex_);
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
        if (it->visible) {
            // A click while the banner is already open neither raises opened again nor extends its
            // time.
            if (it->openedAt < 0) {
                it->openedAt = now;
                Raise(it->ad, [](AdCore& a) { a.opened.Raise(); });
            }
            return;
        }
}

HouseAdStatus HouseAdNetwork::Status() {
    std::lock_guard lock(mutex_);
    HouseAdStatus s = counters_;
    s.loadsPending = int(loads_.size());
    // An accepted show that has not opened yet is not reported as showing.
    if (!shows_.empty() && shows_.front().start >= 0) {
        const Presentation& p = shows_.front();
        s.showing = true;
        s.showingKind = AdKindName(p.ad->kind);
        s.showingCreative = p.creative;
        s.countdown =
            std::max(0.0, settings_.duration - (engine::Time::realtimeSinceStartup() - p.start));
        s.closeable = !p.rewarded || p.rewardGiven;
    }
    s.bannersHeld = int(banners_.size());
    for (auto& b : banners_)
        if (b.visible) s.bannersVisible++;
    return s;
}

// Pending loads and shows are dropped without events, and existing ads keep their own flags. The
// joined engine stays, so its next Tick removes what is still on screen. Clearing initialised_
// makes the next Initialize read the settings again.
void HouseAdNetwork::Reset() {
    std::lock_guard lock(mutex_);
    loads_.clear();
    shows_.clear();
    banners_.clear();
    forcedLoads_.clear();
    forcedPresents_.clear();
    counters_ = {};
    creativeTurn_ = 0;
    settings_ = HouseAdSettings{};
    initialised_ = false;
}

} // namespace mobileads::detail
