// The ads SDK on its own: where events and completions are raised, the main-thread executor,
// the network's rules for loads and showings, ad-unit ids and the settings.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/core/MainThread.h"
#include "engine/core/Settings.h"
#include "engine/testing/TestEngine.h"
#include "sdk/mobileads/AdUnitId.h"
#include "sdk/mobileads/AppOpenAd.h"
#include "sdk/mobileads/HouseAdTestController.h"
#include "sdk/mobileads/InterstitialAd.h"
#include "sdk/mobileads/MainThreadExecutor.h"
#include "sdk/mobileads/MobileAds.h"
#include "sdk/mobileads/RewardedAd.h"
#include "sdk/mobileads/RewardedInterstitialAd.h"

using namespace mobileads;

namespace {

// Matches the format that TheFormatIsThePublisherAndTheUnitNumber checks: 16 digits for the
// publisher, a slash, 10 digits for the unit.
const std::string kId = "ca-app-pub-4417820593341207/1000000003";

class HouseAdNetwork : public ::testing::Test {
protected:
    // Each tick moves the engine clock by 0.1 s, so the 0.3 s latency takes three ticks and the 1
    // s showing ten.
    engine::TestEngine t{0.1};
    void SetUp() override {
        // The controller is reached through static functions and shared by the tests of the
        // process, so each test starts by resetting it. Configure has to follow the reset.
        HouseAdTestController::Reset();
        HouseAdSettings s;
        s.latency = 0.3;
        s.duration = 1;
        HouseAdTestController::Configure(s);
        // Atomic because callbacks come on the SDK's thread. Settle must follow Initialize, as the
        // callback refers to this local.
        std::atomic<bool> ready{false};
        MobileAds::Initialize([&](const InitializationStatus&) { ready = true; });
        HouseAdTestController::Settle();
        EXPECT_TRUE(ready);
    }
    // Lets pending SDK work finish while the engine member still exists.
    void TearDown() override { HouseAdTestController::Settle(); }
    // Settles after each tick, so whatever a frame raises on the SDK thread is done before the
    // next frame begins. Without it, the counts in these tests would depend on thread timing.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            t.Tick();
            HouseAdTestController::Settle();
        }
    }
};

// The handler runs on the SDK's thread and only queues the inner function, which the main loop
// runs one frame later.
TEST_F(HouseAdNetwork, EventsAreRaisedOnTheSdkThreadAndTheExecutorBringsThemToTheMainLoop) {
    auto ad = std::make_shared<InterstitialAd>(kId);
    std::thread::id loadedOn;
    // raised is set last in the handler, so once the test has seen it, loadedOn can be read
    // without a lock. ran and ranOnMain need no atomic, as they are written during a tick on the
    // test's own thread.
    std::atomic<bool> raised{false};
    bool ranOnMain = false, ran = false;
    ad->OnAdLoaded += [&] {
        loadedOn = std::this_thread::get_id();
        MainThreadExecutor::ExecuteInUpdate([&] {
            ranOnMain = engine::MainThread::IsMainThread();
            ran = true;
        });
        raised = true;
    };
    ad->LoadAd(AdRequest::Builder().Build());
    // At most ten frames, or 1 s, which leaves ample room for the 0.3 s latency.
    for (int i = 0; i < 10 && !raised; ++i)
        Step();
    ASSERT_TRUE(raised);
    EXPECT_FALSE(ran); // not in the frame that raised it
    Step();
    EXPECT_TRUE(ran); // but in the next one
    EXPECT_EQ(loadedOn, HouseAdTestController::EventThreadId());
    EXPECT_NE(loadedOn, std::this_thread::get_id());
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(ad->IsLoaded());
}

TEST_F(HouseAdNetwork, ALoadTakesTheLatencyOnTheEngineClock) {
    auto ad = std::make_shared<InterstitialAd>(kId);
    std::atomic<int> loaded{0};
    ad->OnAdLoaded += [&] { ++loaded; };
    ad->LoadAd(AdRequest::Builder().Build());
    Step(3); // 0.2 s after the first frame saw it
    EXPECT_EQ(loaded, 0);
    // The fourth frame reaches 0.3 s and the fifth 0.4 s, so the result does not hang on how sums
    // of 0.1 are rounded.
    Step(2);
    EXPECT_EQ(loaded, 1);
}

TEST_F(HouseAdNetwork, StaticLoadsAnswerOnTheSdkThreadWithTheAdOrTheError) {
    // Forced outcomes are used up in the order given: the first load below is filled, the second
    // gets no ad.
    HouseAdTestController::ForceNextLoad(LoadOutcome::Fill);
    HouseAdTestController::ForceNextLoad(LoadOutcome::NoFill);
    std::shared_ptr<RewardedInterstitialAd> got;
    std::string error = "none";
    std::thread::id on;
    RewardedInterstitialAd::Load(
        kId, AdRequest::Builder().Build(),
        [&](std::shared_ptr<RewardedInterstitialAd> ad, const LoadAdError* e) {
            got = ad;
            on = std::this_thread::get_id();
            EXPECT_EQ(e, nullptr);
        });
    AppOpenAd::Load(kId, ScreenOrientation::Portrait, AdRequest::Builder().Build(),
                    [&](std::shared_ptr<AppOpenAd> ad, const LoadAdError* e) {
                        // Exactly one of the two arguments is set. The ASSERT guards the uses of e
                        // below it, but leaves only this callback, not the test.
                        EXPECT_EQ(ad, nullptr);
                        ASSERT_NE(e, nullptr);
                        error = e->GetMessage();
                        EXPECT_EQ(e->GetCode(), AdErrorCode::NoFill);
                    });
    Step(6);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(on, HouseAdTestController::EventThreadId());
    EXPECT_EQ(error, "No fill.");
}

// Compares the full list of events, so a missing, extra or misplaced one fails. It covers the
// three refusals: not loaded, another ad on screen, and already shown.
TEST_F(HouseAdNetwork, AnAdShowsOnceAndOneAtATime) {
    auto a = std::make_shared<RewardedAd>(kId);
    auto b = std::make_shared<RewardedAd>(kId);
    std::vector<std::string> events;
    std::mutex m;
    // Events come from the SDK's thread, so the list is guarded by a lock.
    auto note = [&](std::string s) {
        std::lock_guard lock(m);
        events.push_back(std::move(s));
    };
    a->OnAdOpening += [&] { note("a opening"); };
    a->OnUserEarnedReward +=
        [&](const Reward& r) { note("a reward " + r.Type + " " + std::to_string(int(r.Amount))); };
    a->OnAdClosed += [&] { note("a closed"); };
    a->OnAdFailedToShow += [&](const AdError& e) { note("a failed " + e.GetMessage()); };
    b->OnAdFailedToShow += [&](const AdError& e) { note("b failed " + e.GetMessage()); };
    b->Show(); // not loaded
    a->LoadAd(AdRequest::Builder().Build());
    b->LoadAd(AdRequest::Builder().Build());
    Step(5);
    a->Show();
    b->Show(); // a is on screen
    // The showing needs ten ticks for its 1 s; the rest leaves time for the reward and the
    // closing.
    Step(15);  // plays its second, pays, closes (headless)
    a->Show(); // used
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"b failed The ad is not ready.",
                                                "b failed Another ad is already showing.",
                                                "a opening", "a reward coins 10", "a closed",
                                                "a failed The ad has already been shown."}));
    // Being refused while the other ad was showing did not use this one up.
    EXPECT_TRUE(b->IsLoaded()); // still there for later
}

TEST_F(HouseAdNetwork, NothingIsRaisedForADestroyedAd) {
    auto ad = std::make_shared<InterstitialAd>(kId);
    std::atomic<int> events{0};
    ad->OnAdLoaded += [&] { ++events; };
    ad->OnAdOpening += [&] { ++events; };
    ad->OnAdClosed += [&] { ++events; };
    ad->LoadAd(AdRequest::Builder().Build());
    Step(5);
    // Fatal, because the later counts build on this one: 1 for loaded, then 2 with opening.
    ASSERT_EQ(events, 1);
    ad->Show();
    Step();
    ASSERT_EQ(events, 2);
    // Destroyed one frame into a showing of ten. The 20 frames after it would have covered the
    // rest, so a closing event would have been counted.
    ad->Destroy();
    Step(20);
    EXPECT_EQ(events, 2);
    // Destroying the ad also frees the screen, which would otherwise keep refusing other ads.
    EXPECT_FALSE(HouseAdTestController::Status().showing);
    ad->Destroy(); // twice is harmless
    EXPECT_EQ(HouseAdTestController::Status().destroyed, 1);
}

// Rates of exactly 0 and 1 make the outcome certain, so all 20 loads must agree. The last case has
// both rates at 1 and expects only failures: failure is decided before fill.
TEST_F(HouseAdNetwork, FillAndFailureRatesDecideUnforcedLoads) {
    struct Case {
        double fill, failure;
        int wantLoaded, wantNoFill, wantFailed;
    };
    for (const Case& c : {Case{1, 0, 20, 0, 0}, Case{0, 0, 0, 20, 0}, Case{1, 1, 0, 0, 20}}) {
        // Starts from the current settings, which keeps the short latency from SetUp.
        HouseAdSettings s = HouseAdTestController::Current();
        s.fillRate = c.fill;
        s.failureRate = c.failure;
        HouseAdTestController::Configure(s);
        std::atomic<int> loaded{0}, noFill{0}, failed{0};
        // Holds the ads until their loads have ended. It is declared after the counters, so the
        // ads let go of their handlers while the counters still exist.
        std::vector<std::shared_ptr<InterstitialAd>> ads;
        for (int i = 0; i < 20; ++i) {
            auto ad = std::make_shared<InterstitialAd>(kId);
            ad->OnAdLoaded += [&] { ++loaded; };
            ad->OnAdFailedToLoad += [&](const LoadAdError& e) {
                (e.GetCode() == AdErrorCode::NoFill ? noFill : failed)++;
            };
            ad->LoadAd(AdRequest::Builder().Build());
            ads.push_back(ad);
        }
        Step(5);
        EXPECT_EQ(loaded, c.wantLoaded);
        EXPECT_EQ(noFill, c.wantNoFill);
        EXPECT_EQ(failed, c.wantFailed);
    }
}

TEST(AdUnitId, TheFormatIsThePublisherAndTheUnitNumber) {
    // Each refused id breaks the format in one way, such as a digit too few or the letter O for a
    // zero. The one with a trailing space shows that ids are not trimmed.
    const std::pair<const char*, bool> cases[] = {
        {"ca-app-pub-4417820593341207/1000000003", true},
        {"ca-app-pub-4417820593341207/100000000", false},  // 9-digit unit
        {"ca-app-pub-441782059334120/1000000003", false},  // 15-digit publisher
        {"ca-app-pub-4417820593341207-1000000003", false}, // no slash
        {"ca-app-pub-44178205933412O7/1000000003", false}, // a letter
        {"ca-app-pub-4417820593341207/1000000003 ", false},
        {"", false},
    };
    for (auto [id, valid] : cases)
        EXPECT_EQ(IsValidAdUnitId(id), valid) << id;
}

// One variable of each kind: 0.25 is taken, "fast" is no number, 2 is above the range of a rate,
// and "gems" is plain text that needs no range.
TEST(HouseAdSettings, NumbersInRangeAreTakenAndOthersKeepTheirDefaults) {
    ::setenv("TUOLUO_MOBILEADS_FILL_RATE", "0.25", 1);
    ::setenv("TUOLUO_MOBILEADS_LATENCY", "fast", 1);
    ::setenv("TUOLUO_MOBILEADS_FAILURE_RATE", "2", 1);
    ::setenv("TUOLUO_MOBILEADS_REWARD_TYPE", "gems", 1);
    // Has to exist before the settings are read, because the warnings are logged during that call.
    engine::LogCapture log;
    HouseAdSettings s = HouseAdSettings::FromSettings();
    EXPECT_DOUBLE_EQ(s.fillRate, 0.25);
    EXPECT_DOUBLE_EQ(s.latency, HouseAdSettings{}.latency);
    EXPECT_DOUBLE_EQ(s.failureRate, 0);
    EXPECT_EQ(s.rewardType, "gems");
    // Warnings use the setting's dotted name, not the name of the environment variable.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "mobileads.latency"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "mobileads.failure-rate"));
}

} // namespace
