// The module over the real SDK layer and its house network, driven by the test controller:
// the load argument, the start-up configuration, the request rules and every state path of
// the five kinds, with the exact log texts.
#include <gtest/gtest.h>

#include "tests/ormek/Modules/AdmobModule/AdmobTestSupport.h"

using namespace admobtest;
using mobileads::LoadOutcome;
using mobileads::PresentOutcome;
using ormek::AdvState;
using ormek::AdvType;
using ormek::ModelBaseState;

namespace {

using AdmobModule = AdmobFixture;

// --- module load ----------------------------------------------------------------------------

TEST_F(AdmobModule, AWrongLoadArgumentLogsAndLeavesEveryOperationSafe) {
    // Four shapes the module must refuse: no argument, two arguments, a string instead of a map,
    // and a map keyed by int instead of AdvType. std::any matches the exact type, so the last one
    // is refused even though its contents look alike.
    const std::vector<ormek::Args> wrong = {
        {},
        {std::any(StartupIds()), std::any(StartupIds())},
        {std::any(std::string("ca-app-pub-4417820593341207/1000000003"))},
        {std::any(std::map<int, std::string>{{2, kInterId}})},
    };
    for (size_t i = 0; i < wrong.size(); ++i) {
        SCOPED_TRACE(i);
        // Cleared in each round so that the error found below belongs to this argument and not to
        // the one before.
        t.log().Clear();
        // The full name is needed because AdmobModule alone means the test fixture in this
        // namespace.
        auto* module = ormek::Manager_ManagerModel::Instance()->StartModule<::ormek::AdmobModule>(
            {}, wrong[i]);
        Step(5);
        EXPECT_TRUE(Logged("AdmobModule 启动参数错误，请检查代码", engine::LogLevel::Error));
        EXPECT_NE(module->State, ModelBaseState::Start);
        EXPECT_NE(module->State, ModelBaseState::LoadEnd);
        // The argument is checked before any component is added, so a refused module has none and
        // its operations must cope without them.
        EXPECT_TRUE(module->MyComps.empty());

        ormek::IAdv* iadv = module;
        Answers video, inter;
        iadv->Video_RewardedAd_Show(video.Callback());
        iadv->Interstitial_RewardedAd_Show(inter.Callback());
        iadv->OpenAd_Show();
        iadv->BannerAd_Show();
        iadv->BannerAd_Hide();
        iadv->Intersitial_Show();
        iadv->Intersitial_Hide();
        iadv->OpenAd_Hide();
        iadv->Video_RewardedAd_Hide();
        iadv->Interstitial_RewardedAd_Hide();
        // No step has run since the calls, so a refused module answers a rewarded show inside the
        // call. A caller waiting for its callback is not left hanging.
        EXPECT_EQ(video.results, std::vector<bool>{false});
        EXPECT_EQ(inter.results, std::vector<bool>{false});
        EXPECT_EQ(iadv->Intersitial_State(), AdvState::NoLoad);
        EXPECT_EQ(iadv->Video_RewardedAd_State(), AdvState::NoLoad);
        EXPECT_TRUE(t.log().Contains(engine::LogLevel::Warning, "Video_RewardedAd_Show"));
        EXPECT_EQ(Status().loadsRequested, 0);
        // Closed before the next round, so each argument is tried on a module of its own.
        ormek::Manager_ManagerModel::Instance()->CloseModule<::ormek::AdmobModule>();
    }
}

TEST_F(AdmobModule, TheModuleLoadsOnlyOnceTheSdkIsInitialisedAndKeepsTheIds) {
    // Started by hand instead of through Start, to look at the module before the first step.
    auto* module = ormek::Manager_ManagerModel::Instance()->StartModule<::ormek::AdmobModule>(
        {}, {std::any(StartupIds())});
    // Components are added at once, in order, but not loaded before the SDK answers.
    ASSERT_EQ(module->MyComps.size(), 5u);
    EXPECT_EQ(module->MyComps[0], module->OpenAd_Comp);
    EXPECT_EQ(module->MyComps[1], module->BannerAd_Comp);
    EXPECT_EQ(module->MyComps[2], module->InterstitialAd_Comp);
    EXPECT_EQ(module->MyComps[3], module->Video_RewardedAd_Comp);
    EXPECT_EQ(module->MyComps[4], module->Interstitial_RewardedAd_Comp);
    // Close is the state of a component that has been added but not loaded.
    EXPECT_EQ(module->OpenAd_Comp->State, ormek::ModelCompBaseState::Close);
    EXPECT_EQ(module->advs, StartupIds());
    ASSERT_TRUE(StepUntil([&] { return module->State == ModelBaseState::Start; }));
    for (auto& comp : module->MyComps)
        EXPECT_EQ(comp->State, ormek::ModelCompBaseState::Start);
    EXPECT_EQ(module->InterstitialAd_Comp->adUnitId, kInterId);
    EXPECT_EQ(module->Video_RewardedAd_Comp->adUnitId, kVideoId);
    EXPECT_EQ(module->Interstitial_RewardedAd_Comp->adUnitId, kRewardInterId);
    // Kinds missing from the start-up map get an empty id, which is what later makes their
    // requests stop with an error.
    EXPECT_EQ(module->OpenAd_Comp->adUnitId, "");
    EXPECT_EQ(module->BannerAd_Comp->adUnitId, "");
}

// --- start-up configuration -----------------------------------------------------------------

TEST_F(AdmobModule, AtStartTheConfiguredKindsRequestAndTheOthersStayIdle) {
    Start();
    EXPECT_TRUE(Logged("Admob_InterstitialAd_Comp id:" + kInterId + " state:NoLoad"));
    EXPECT_TRUE(Logged("Admob_Video_RewardedAd_Comp id:" + kVideoId + " state:NoLoad"));
    EXPECT_TRUE(
        Logged("Admob_Interstitial_RewardedAd_Comp id:" + kRewardInterId + " state:NoLoad"));
    // These two have no id here, and they do not even log an attempt at start.
    EXPECT_FALSE(t.log().Contains("Admob_OpenAd_Comp"));
    EXPECT_FALSE(t.log().Contains("Admob_BannerAd_Comp"));
    EXPECT_EQ(adv->Intersitial_State(), AdvState::Loading);
    EXPECT_EQ(adv->Video_RewardedAd_State(), AdvState::Loading);
    EXPECT_EQ(adv->Interstitial_RewardedAd_State(), AdvState::Loading);
    // One request for each kind that has an id: interstitial, rewarded video and rewarded
    // interstitial.
    EXPECT_EQ(Status().loadsRequested, 3);

    // Loading ends on later steps, so the results have to be waited for. All three must be Loaded
    // at the same moment.
    ASSERT_TRUE(StepUntil([&] {
        return adv->Intersitial_State() == AdvState::Loaded &&
               adv->Video_RewardedAd_State() == AdvState::Loaded &&
               adv->Interstitial_RewardedAd_State() == AdvState::Loaded;
    }));
    EXPECT_TRUE(Logged("Admob_InterstitialAd_Comp HandleOnAdLoaded"));
    EXPECT_TRUE(Logged("Admob_Video_RewardedAd_Comp HandleRewardedAdLoaded"));
    EXPECT_TRUE(Logged("加载插屏奖励广告 完成:" + kRewardInterId));
}

TEST_F(AdmobModule, UnconfiguredAppOpenAndBannerOnlyLogTheirMissingIds) {
    Start();
    // Removes the start-up lines, so the messages below can only come from the Show calls.
    t.log().Clear();
    adv->OpenAd_Show();
    EXPECT_TRUE(Logged("Admob_OpenAd_Comp id: state:NoLoad"));
    EXPECT_TRUE(Logged("Admob_OpenAd_Comp No adUnitId", engine::LogLevel::Error));
    adv->BannerAd_Show();
    EXPECT_TRUE(Logged("Admob_BannerAd_Comp id: state:NoLoad"));
    EXPECT_TRUE(Logged("Admob_BannerAd_Comp No adUnitId:", engine::LogLevel::Error));
    // Gives a wrongly sent request time to change a state before both are checked.
    Step(10);
    EXPECT_EQ(adv->OpenAd_State(), AdvState::NoLoad);
    EXPECT_EQ(adv->BannerAd_State(), AdvState::NoLoad);
    EXPECT_EQ(Status().bannersHeld, 0);
}

TEST_F(AdmobModule, AnUnconfiguredRewardedKindAnswersFalseAtOnce) {
    // Only the interstitial has an id, so both rewarded kinds are left without one.
    Start({{AdvType::IntersitialAd, kInterId}});
    Answers video, inter;
    adv->Video_RewardedAd_Show(video.Callback());
    adv->Interstitial_RewardedAd_Show(inter.Callback());
    // Checked before any step: with no id there is nothing to wait for, so the answer comes inside
    // Show.
    EXPECT_EQ(video.results, std::vector<bool>{false});
    EXPECT_EQ(inter.results, std::vector<bool>{false});
    EXPECT_TRUE(Logged("Admob_Video_RewardedAd_Comp No adUnitId", engine::LogLevel::Error));
    EXPECT_TRUE(Logged("Admob_Interstitial_RewardedAd_Comp No adUnitId", engine::LogLevel::Error));
    EXPECT_EQ(adv->Video_RewardedAd_State(), AdvState::NoLoad);
    EXPECT_EQ(adv->Interstitial_RewardedAd_State(), AdvState::NoLoad);
}

TEST_F(AdmobModule, AnIdOutsideTheAdUnitFormatFailsToLoad) {
    // The module does not check the format itself. The id is passed on, and the refusal comes back
    // through the ordinary load failure handler, with the id quoted in its message.
    Start({{AdvType::IntersitialAd, "ca-app-pub-123/456"}});
    ASSERT_TRUE(StepUntil([&] { return adv->Intersitial_State() == AdvState::NoLoad; }));
    EXPECT_TRUE(Logged("Admob_InterstitialAd_Comp HandleOnAdFailedToLoad message: Invalid ad "
                       "unit id: \"ca-app-pub-123/456\""));
}

// --- interstitial ---------------------------------------------------------------------------

TEST_F(AdmobModule, AClosedInterstitialIsDestroyedAndTheNextOneRequestedAtOnce) {
    Start();
    ASSERT_TRUE(StepUntil([&] { return adv->Intersitial_State() == AdvState::Loaded; }));
    // Kept so that the ad made after closing can be compared with this one.
    auto first = adv->InterstitialAd_Comp->interstitial;
    // Taken after the start-up loads, so the difference counts only what closing causes.
    int loads = Status().loadsRequested;
    adv->Intersitial_Show();
    ASSERT_TRUE(StepUntil([&] { return Status().showing; }));
    EXPECT_EQ(Status().showingKind, "Interstitial");
    EXPECT_TRUE(Logged("Admob_InterstitialAd_Comp HandleOnAdOpened"));
    EXPECT_EQ(adv->Intersitial_State(), AdvState::Loaded); // stays Loaded on screen
    // Headless, it plays its two seconds and closes by itself.
    ASSERT_TRUE(StepUntil([&] { return !Status().showing; }, 30));
    EXPECT_TRUE(Logged("Admob_InterstitialAd_Comp HandleOnAdClosed"));
    EXPECT_EQ(adv->Intersitial_State(), AdvState::Loading);
    // Exactly one new request, made by the close handler without another call to Show.
    EXPECT_EQ(Status().loadsRequested, loads + 1);
    EXPECT_NE(adv->InterstitialAd_Comp->interstitial, first);
    EXPECT_GE(Status().destroyed, 1);
    ASSERT_TRUE(StepUntil([&] { return adv->Intersitial_State() == AdvState::Loaded; }));
}

TEST_F(AdmobModule, IntersitialShowDoesNothingWhileLoadingAndRequestsInNoLoad) {
    // Set before Start, because Start makes the requests. The interstitial asks first and so
    // receives this outcome.
    HouseAdTestController::ForceNextLoad(LoadOutcome::NoFill);
    Start();
    int loads = Status().loadsRequested;
    // The load is still running, so this call is dropped: it neither starts a second request nor
    // shows the ad when the load ends.
    adv->Intersitial_Show(); // Loading
    Step();
    EXPECT_EQ(Status().loadsRequested, loads);
    EXPECT_FALSE(Status().showing);
    ASSERT_TRUE(StepUntil([&] { return adv->Intersitial_State() == AdvState::NoLoad; }));
    EXPECT_TRUE(Logged("Admob_InterstitialAd_Comp HandleOnAdFailedToLoad message: No fill."));
    Step(10); // no retry of its own after a failure
    EXPECT_EQ(Status().loadsRequested, loads);
    // From NoLoad, Show only requests. Nothing appears, and the caller has to call Show again once
    // the ad is loaded.
    adv->Intersitial_Show(); // NoLoad
    EXPECT_EQ(adv->Intersitial_State(), AdvState::Loading);
    EXPECT_EQ(Status().loadsRequested, loads + 1);
    EXPECT_TRUE(Logged("Admob_InterstitialAd_Comp id:" + kInterId + " state:NoLoad"));
}

TEST_F(AdmobModule, IntersitialHideDestroysAndRequestsAgain) {
    Start();
    ASSERT_TRUE(StepUntil([&] { return adv->Intersitial_State() == AdvState::Loaded; }));
    adv->Intersitial_Show();
    ASSERT_TRUE(StepUntil([&] { return Status().showing; }));
    // Read just before Hide, so that the difference is this one ad.
    int destroyed = Status().destroyed;
    adv->Intersitial_Hide();
    // Checked without a step: Hide destroys the ad and requests the next one before it returns.
    EXPECT_EQ(Status().destroyed, destroyed + 1);
    EXPECT_EQ(adv->Intersitial_State(), AdvState::Loading);
    Step(3);
    EXPECT_FALSE(Status().showing); // taken off the screen, and no close event for it
    EXPECT_FALSE(t.log().Contains("Admob_InterstitialAd_Comp HandleOnAdClosed"));
}

// --- rewarded video -------------------------------------------------------------------------

TEST_F(AdmobModule, AVideoWatchedToTheRewardAnswersTrueOnceOnTheMainLoopAndRequestsAgain) {
    Start();
    ASSERT_TRUE(StepUntil([&] { return adv->Video_RewardedAd_State() == AdvState::Loaded; }));
    int loads = Status().loadsRequested;
    Answers a;
    AdvState stateAtAnswer = AdvState::Loaded;
    adv->Video_RewardedAd_Show([&](bool rewarded) {
        a.Callback()(rewarded);
        stateAtAnswer = adv->Video_RewardedAd_State();
    });
    // Show returns without an answer when an ad is ready. The answer comes only after the ad has
    // played.
    EXPECT_TRUE(a.results.empty());
    ASSERT_TRUE(StepUntil([&] { return adv->Video_RewardedAd_State() == AdvState::Playing; }));
    EXPECT_TRUE(Logged("Admob_Video_RewardedAd_Comp HandleRewardedAdOpening"));
    EXPECT_EQ(Status().showingKind, "Rewarded");
    ASSERT_TRUE(StepUntil([&] { return !a.results.empty(); }, 40));
    EXPECT_EQ(a.results, std::vector<bool>{true});
    // The reward is raised by the SDK, but the callback must run on the main loop, so that game
    // code needs no locking of its own.
    EXPECT_EQ(a.onMain, std::vector<bool>{true});
    EXPECT_TRUE(Logged("Admob_Video_RewardedAd_Comp HandleUserEarnedReward received for 10 coins"));
    // Requested again at once: a new request is outstanding.
    EXPECT_EQ(adv->Video_RewardedAd_State(), AdvState::Loading);
    EXPECT_EQ(Status().loadsRequested, loads + 1);
    (void)stateAtAnswer;
    // Long enough for the ad to close. The close handler also answers when no reward came, so it
    // must see that this show has had its answer.
    Step(40);
    EXPECT_EQ(a.results, std::vector<bool>{true}); // and never again
    EXPECT_TRUE(Logged("Admob_Video_RewardedAd_Comp HandleRewardedAdClosed"));
}

TEST_F(AdmobModule, AVideoClosedBeforeTheRewardAnswersFalseOnceAndDoesNotRequest) {
    Start();
    ASSERT_TRUE(StepUntil([&] { return adv->Video_RewardedAd_State() == AdvState::Loaded; }));
    // Set before Show, because it applies to the next ad presented.
    HouseAdTestController::ForceNextPresent(PresentOutcome::DismissBeforeReward);
    int loads = Status().loadsRequested;
    Answers a;
    adv->Video_RewardedAd_Show(a.Callback());
    ASSERT_TRUE(StepUntil([&] { return !a.results.empty(); }, 20));
    EXPECT_EQ(a.results, std::vector<bool>{false});
    EXPECT_EQ(a.onMain, std::vector<bool>{true});
    EXPECT_TRUE(Logged("Admob_Video_RewardedAd_Comp HandleRewardedAdClosed"));
    // Closing early leaves the kind idle, unlike a reward, which requests the next ad at once. The
    // following Show has to make the request.
    EXPECT_EQ(adv->Video_RewardedAd_State(), AdvState::NoLoad);
    Step(20);
    EXPECT_EQ(a.results.size(), 1u);
    EXPECT_EQ(Status().loadsRequested, loads);
    // The next Show answers false at once and requests.
    Answers next;
    // With nothing loaded, Show does two things: it answers false before returning and it starts a
    // load, so the count goes to loads + 1.
    adv->Video_RewardedAd_Show(next.Callback());
    EXPECT_EQ(next.results, std::vector<bool>{false});
    EXPECT_EQ(adv->Video_RewardedAd_State(), AdvState::Loading);
    EXPECT_EQ(Status().loadsRequested, loads + 1);
}

TEST_F(AdmobModule, AVideoShowWhileLoadingAnswersFalseAndMakesNoSecondRequest) {
    Start();
    ASSERT_EQ(adv->Video_RewardedAd_State(), AdvState::Loading);
    int loads = Status().loadsRequested;
    Answers a;
    adv->Video_RewardedAd_Show(a.Callback());
    EXPECT_EQ(a.results, std::vector<bool>{false});
    EXPECT_EQ(Status().loadsRequested, loads);
    // Calls Request directly, past the state check in Show, to prove that Request itself refuses a
    // second load while one is running.
    adv->Video_RewardedAd_Comp->Request();
    EXPECT_TRUE(Logged("Admob_Video_RewardedAd_Comp Loading..."));
    EXPECT_EQ(Status().loadsRequested, loads);
    // Lets the running load finish. The ad it brings must not be tied to the Show that was already
    // answered false.
    Step(20);
    EXPECT_EQ(a.results.size(), 1u);
}

TEST_F(AdmobModule, AVideoWhoseLoadFailsReturnsToNoLoad) {
    // Forced outcomes are used up in the order of the requests. The interstitial asks before the
    // video, so a Fill has to come first for the Failure to reach the video.
    HouseAdTestController::ForceNextLoad(LoadOutcome::Fill);    // interstitial
    HouseAdTestController::ForceNextLoad(LoadOutcome::Failure); // video
    Start();
    ASSERT_TRUE(StepUntil([&] { return adv->Video_RewardedAd_State() == AdvState::NoLoad; }));
    EXPECT_TRUE(Logged("Admob_Video_RewardedAd_Comp HandleRewardedAdFailedToLoad event received "
                       "with message:Network error: the ad server did not answer."));
    int loads = Status().loadsRequested;
    Answers a;
    adv->Video_RewardedAd_Show(a.Callback());
    EXPECT_EQ(a.results, std::vector<bool>{false});
    EXPECT_EQ(Status().loadsRequested, loads + 1); // requests again from NoLoad
}

TEST_F(AdmobModule, AVideoThatFailsToShowAnswersFalseOnce) {
    Start();
    ASSERT_TRUE(StepUntil([&] { return adv->Video_RewardedAd_State() == AdvState::Loaded; }));
    // Set after the ad has loaded, so only the presentation fails.
    HouseAdTestController::ForceNextPresent(PresentOutcome::PresentFailure);
    Answers a;
    adv->Video_RewardedAd_Show(a.Callback());
    ASSERT_TRUE(StepUntil([&] { return !a.results.empty(); }, 10));
    EXPECT_EQ(a.results, std::vector<bool>{false});
    EXPECT_EQ(a.onMain, std::vector<bool>{true});
    EXPECT_TRUE(Logged("Admob_Video_RewardedAd_Comp HandleRewardedAdFailedToShow event received "
                       "with message:The ad failed to present."));
    // A failed presentation uses up the ad and starts no new load.
    EXPECT_EQ(adv->Video_RewardedAd_State(), AdvState::NoLoad);
    Step(10);
    EXPECT_EQ(a.results.size(), 1u);
}

TEST_F(AdmobModule, HidingAPlayingVideoAnswersFalseOnceAndRequests) {
    Start();
    ASSERT_TRUE(StepUntil([&] { return adv->Video_RewardedAd_State() == AdvState::Loaded; }));
    Answers a;
    adv->Video_RewardedAd_Show(a.Callback());
    // Hide has to meet an ad that is on screen with its callback still waiting.
    ASSERT_TRUE(StepUntil([&] { return adv->Video_RewardedAd_State() == AdvState::Playing; }));
    adv->Video_RewardedAd_Hide();
    // Hide answers false itself, before any step, because the destroyed ad will bring no result.
    EXPECT_EQ(a.results, std::vector<bool>{false});
    EXPECT_EQ(adv->Video_RewardedAd_State(), AdvState::Loading);
    // With the callback dropped, an event of the old ad that arrives late has nothing left to
    // call. The forty steps below give such an event time to come.
    EXPECT_EQ(adv->Video_RewardedAd_Comp->RewardedFuncCall, nullptr);
    Step(40);
    EXPECT_EQ(a.results.size(), 1u);
    EXPECT_FALSE(Status().showing);
}

TEST_F(AdmobModule, AForcedRewardPaysTheVideoAtOnce) {
    Start();
    ASSERT_TRUE(StepUntil([&] { return adv->Video_RewardedAd_State() == AdvState::Loaded; }));
    // Pays as soon as the ad is shown, instead of after its normal playing time.
    HouseAdTestController::ForceNextPresent(PresentOutcome::Reward);
    Answers a;
    adv->Video_RewardedAd_Show(a.Callback());
    ASSERT_TRUE(StepUntil([&] { return !a.results.empty(); }, 5)); // well before two seconds
    EXPECT_EQ(a.results, std::vector<bool>{true});
}

// --- rewarded interstitial ------------------------------------------------------------------

TEST_F(AdmobModule, ARewardedInterstitialWatchedToTheRewardAnswersTrueOnceAndNoFalseAfter) {
    Start();
    ASSERT_TRUE(
        StepUntil([&] { return adv->Interstitial_RewardedAd_State() == AdvState::Loaded; }));
    int loads = Status().loadsRequested;
    Answers a;
    adv->Interstitial_RewardedAd_Show(a.Callback());
    // Waits for the log line and not for Playing, because this kind goes to NoLoad when it is
    // presented and does not report being on screen.
    ASSERT_TRUE(StepUntil([&] { return Logged("RewardedAd Rewarded Interstitial presented"); }));
    EXPECT_EQ(adv->Interstitial_RewardedAd_State(), AdvState::NoLoad); // set when presented
    EXPECT_EQ(Status().showingKind, "RewardedInterstitial");
    ASSERT_TRUE(StepUntil([&] { return !a.results.empty(); }, 40));
    EXPECT_EQ(a.results, std::vector<bool>{true});
    EXPECT_EQ(a.onMain, std::vector<bool>{true});
    EXPECT_EQ(Status().loadsRequested, loads + 1); // requested after the reward
    // The dismissal comes after the reward, when the next request is already out.
    ASSERT_TRUE(StepUntil([&] {
        return Logged("加载插屏奖励广告 OnAdDidDismissFullScreenContent 错误:" + kRewardInterId);
    }));
    // The dismissal sets NoLoad although the new request runs; a Show then answers false and
    // starts a second request.
    EXPECT_EQ(adv->Interstitial_RewardedAd_State(), AdvState::NoLoad);
    Answers window;
    adv->Interstitial_RewardedAd_Show(window.Callback());
    EXPECT_EQ(window.results, std::vector<bool>{false});
    // One request came from the reward and one from the Show in this window, so the total is loads
    // + 2.
    EXPECT_EQ(Status().loadsRequested, loads + 2);
    ASSERT_TRUE(
        StepUntil([&] { return adv->Interstitial_RewardedAd_State() == AdvState::Loaded; }));
    Step(10);
    // The first show keeps its single true: neither the dismissal nor the second load may add a
    // false.
    EXPECT_EQ(a.results, std::vector<bool>{true});
    EXPECT_EQ(window.results.size(), 1u);
}

TEST_F(AdmobModule, ARewardedInterstitialDismissedWithoutTheRewardAnswersFalseOnce) {
    Start();
    ASSERT_TRUE(
        StepUntil([&] { return adv->Interstitial_RewardedAd_State() == AdvState::Loaded; }));
    HouseAdTestController::ForceNextPresent(PresentOutcome::DismissBeforeReward);
    int loads = Status().loadsRequested;
    Answers a;
    adv->Interstitial_RewardedAd_Show(a.Callback());
    ASSERT_TRUE(StepUntil([&] { return !a.results.empty(); }, 20));
    EXPECT_EQ(a.results, std::vector<bool>{false});
    EXPECT_EQ(a.onMain, std::vector<bool>{true});
    EXPECT_EQ(adv->Interstitial_RewardedAd_State(), AdvState::NoLoad);
    // The used ad is let go, so a later Show cannot present it again.
    EXPECT_EQ(adv->Interstitial_RewardedAd_Comp->rewardedInterstitialAd, nullptr);
    Step(20);
    EXPECT_EQ(a.results.size(), 1u);
    // As with the video, leaving without a reward requests nothing.
    EXPECT_EQ(Status().loadsRequested, loads);
}

TEST_F(AdmobModule, ARewardedInterstitialThatFailsToPresentAnswersFalseOnce) {
    Start();
    ASSERT_TRUE(
        StepUntil([&] { return adv->Interstitial_RewardedAd_State() == AdvState::Loaded; }));
    HouseAdTestController::ForceNextPresent(PresentOutcome::PresentFailure);
    Answers a;
    adv->Interstitial_RewardedAd_Show(a.Callback());
    ASSERT_TRUE(StepUntil([&] { return !a.results.empty(); }, 10));
    EXPECT_EQ(a.results, std::vector<bool>{false});
    EXPECT_EQ(a.onMain, std::vector<bool>{true});
    EXPECT_TRUE(
        Logged("加载插屏奖励广告 OnAdFailedToPresentFullScreenContent 错误:" + kRewardInterId));
    EXPECT_EQ(adv->Interstitial_RewardedAd_State(), AdvState::NoLoad);
    // A failed presentation drops the ad just as a dismissal does, although it was not seen.
    EXPECT_EQ(adv->Interstitial_RewardedAd_Comp->rewardedInterstitialAd, nullptr);
    Step(10);
    EXPECT_EQ(a.results.size(), 1u);
}

TEST_F(AdmobModule, ARewardedInterstitialLoadFailureLogsAtOnceAndOnTheMainLoop) {
    // Start makes three requests, interstitial, video and rewarded interstitial. Two fills are
    // needed before the NoFill reaches the third.
    HouseAdTestController::ForceNextLoad(LoadOutcome::Fill);
    HouseAdTestController::ForceNextLoad(LoadOutcome::Fill);
    HouseAdTestController::ForceNextLoad(LoadOutcome::NoFill);
    Start();
    ASSERT_TRUE(StepUntil([&] { return Logged("加载插屏奖励广告 错误:" + kRewardInterId); }));
    EXPECT_EQ(adv->Interstitial_RewardedAd_State(), AdvState::NoLoad);
    // The first message is logged when the failure arrives and the second is passed to the main
    // loop, so one more step is needed to see it.
    Step();
    EXPECT_TRUE(Logged("RewardedInterstitialAd_RewardedAd load failed, error: No fill."));
}

TEST_F(AdmobModule, HidingARewardedInterstitialAnswersFalseAndRequests) {
    Start();
    ASSERT_TRUE(
        StepUntil([&] { return adv->Interstitial_RewardedAd_State() == AdvState::Loaded; }));
    Answers a;
    adv->Interstitial_RewardedAd_Show(a.Callback());
    // Asks the network whether an ad is on screen, because this kind's own state is NoLoad while
    // it plays.
    ASSERT_TRUE(StepUntil([&] { return Status().showing; }));
    adv->Interstitial_RewardedAd_Hide();
    EXPECT_EQ(a.results, std::vector<bool>{false});
    // Hide requests the next ad, while a dismissal without a reward does not.
    EXPECT_EQ(adv->Interstitial_RewardedAd_State(), AdvState::Loading);
    Step(40);
    EXPECT_EQ(a.results.size(), 1u);
    EXPECT_FALSE(Status().showing);
}

// --- app-open -------------------------------------------------------------------------------

TEST_F(AdmobModule, AnAppOpenAdPlaysRecordsItsImpressionAndPaidEventAndIsRequestedOnTheNextShow) {
    // Uses the full set of ids, since the start-up set leaves out app-open and banner.
    Start(AllIds());
    ASSERT_TRUE(StepUntil([&] { return adv->OpenAd_State() == AdvState::Loaded; }));
    int loads = Status().loadsRequested;
    adv->OpenAd_Show();
    ASSERT_TRUE(StepUntil([&] { return adv->OpenAd_State() == AdvState::Playing; }));
    EXPECT_TRUE(Logged("Admob_OpenAd_Comp Displayed app open ad"));
    EXPECT_TRUE(Logged("Admob_OpenAd_Comp Recorded ad impression"));
    EXPECT_TRUE(Logged("Admob_OpenAd_Comp Received paid event. (currency: USD, value: 2500"));
    adv->OpenAd_Show(); // Playing: nothing
    Step();
    // Still 1: the second Show met an ad in Playing and was not passed on.
    EXPECT_EQ(Status().showsRequested, 1);
    ASSERT_TRUE(StepUntil([&] { return adv->OpenAd_State() == AdvState::NoLoad; }, 40));
    EXPECT_TRUE(Logged("Admob_OpenAd_Comp HandleAdDidDismissFullScreenContent"));
    Step(5);
    EXPECT_EQ(Status().loadsRequested, loads); // nothing requested on dismissal
    // From NoLoad this call only requests. One more Show is needed once the ad is loaded.
    adv->OpenAd_Show();
    EXPECT_EQ(adv->OpenAd_State(), AdvState::Loading);
    EXPECT_EQ(Status().loadsRequested, loads + 1);
}

TEST_F(AdmobModule, AnAppOpenLoadFailureAndPresentFailureLogTheirReasons) {
    HouseAdTestController::ForceNextLoad(LoadOutcome::NoFill); // app-open loads first
    Start(AllIds());
    ASSERT_TRUE(StepUntil(
        [&] { return Logged("Admob_OpenAd_Comp Failed to load the ad. (reason: No fill.)"); }));
    EXPECT_EQ(adv->OpenAd_State(), AdvState::NoLoad);
    // The forced NoFill was used up at start, so this request gets the normal outcome and loads.
    adv->OpenAd_Show();
    ASSERT_TRUE(StepUntil([&] { return adv->OpenAd_State() == AdvState::Loaded; }));
    // Forced only now, when an ad is loaded, so that it meets the Show on the next line.
    HouseAdTestController::ForceNextPresent(PresentOutcome::PresentFailure);
    adv->OpenAd_Show();
    ASSERT_TRUE(StepUntil([&] { return adv->OpenAd_State() == AdvState::NoLoad; }));
    EXPECT_TRUE(Logged("Admob_OpenAd_Comp HandleAdFailedToPresentFullScreenContent Failed to "
                       "present the ad (reason: The ad failed to present.)"));
}

TEST_F(AdmobModule, OpenAdHideDestroysAndRequests) {
    Start(AllIds());
    ASSERT_TRUE(StepUntil([&] { return adv->OpenAd_State() == AdvState::Loaded; }));
    int destroyed = Status().destroyed;
    adv->OpenAd_Hide();
    // Destroyed within the call, even though the ad was loaded and not on screen.
    EXPECT_EQ(Status().destroyed, destroyed + 1);
    EXPECT_EQ(adv->OpenAd_State(), AdvState::Loading);
}

// --- banner ---------------------------------------------------------------------------------

TEST_F(AdmobModule, ABannerLoadsOnShowAndHideLeavesItsStateAlone) {
    Start(AllIds());
    EXPECT_EQ(adv->BannerAd_State(), AdvState::NoLoad); // nothing requested at start
    adv->BannerAd_Show();
    EXPECT_TRUE(Logged("Admob_BannerAd_Comp id:" + kBannerId + " state:NoLoad"));
    EXPECT_EQ(adv->BannerAd_State(), AdvState::Loading);
    ASSERT_TRUE(StepUntil([&] { return adv->BannerAd_State() == AdvState::Loaded; }));
    EXPECT_TRUE(Logged("Admob_BannerAd_Comp event received"));
    // A banner appears by itself when it has loaded. No second Show is needed, unlike the
    // full-screen kinds.
    EXPECT_EQ(Status().bannersVisible, 1);

    int destroyed = Status().destroyed;
    adv->BannerAd_Hide();
    // The state stays Loaded although no banner is held any more, so Loaded does not mean that one
    // is on screen.
    EXPECT_EQ(adv->BannerAd_State(), AdvState::Loaded);
    EXPECT_EQ(Status().bannersHeld, 0);
    adv->BannerAd_Hide(); // nothing left to destroy
    // Two Hide calls raise the count by one only: the first clears bannerView and the second finds
    // nothing to destroy.
    EXPECT_EQ(Status().destroyed, destroyed + 1);
    EXPECT_EQ(adv->BannerAd_Comp->bannerView, nullptr);
}

TEST_F(AdmobModule, ASecondBannerShowReplacesTheBannerOnScreen) {
    Start(AllIds());
    adv->BannerAd_Show();
    ASSERT_TRUE(StepUntil([&] { return adv->BannerAd_State() == AdvState::Loaded; }));
    // Keeps the old view reachable after the component has let go of it, so that its end can be
    // checked.
    auto first = adv->BannerAd_Comp->bannerView;
    adv->BannerAd_Show(); // no check of the state: a new request
    EXPECT_EQ(adv->BannerAd_State(), AdvState::Loading);
    // The old banner goes when the new request is made, not when the new banner arrives, so there
    // is a gap without a banner but no moment with two.
    EXPECT_TRUE(first->IsDestroyed());
    ASSERT_TRUE(StepUntil([&] { return adv->BannerAd_State() == AdvState::Loaded; }));
    EXPECT_EQ(Status().bannersHeld, 1);
    EXPECT_EQ(Status().bannersVisible, 1);
}

TEST_F(AdmobModule, ABannerOpensWhenClickedAndClosesAgain) {
    Start(AllIds());
    adv->BannerAd_Show();
    ASSERT_TRUE(StepUntil([&] { return adv->BannerAd_State() == AdvState::Loaded; }));
    // A click opens the full-screen page behind the banner. That page sets Playing, and closing it
    // sets NoLoad.
    HouseAdTestController::ClickBanner();
    Step();
    EXPECT_EQ(adv->BannerAd_State(), AdvState::Playing);
    ASSERT_TRUE(StepUntil([&] { return adv->BannerAd_State() == AdvState::NoLoad; }, 40));
    EXPECT_EQ(Count("Admob_BannerAd_Comp event received"), 3); // loaded, opening, closed
}

TEST_F(AdmobModule, ABannerThatFailsToLoadLogsTheErrorText) {
    Start(AllIds());
    // Set after Start, which has already sent the requests of the other kinds. The banner makes
    // none at start, so the next load is its own.
    HouseAdTestController::ForceNextLoad(LoadOutcome::NoFill);
    adv->BannerAd_Show();
    ASSERT_TRUE(StepUntil([&] { return adv->BannerAd_State() == AdvState::NoLoad; }));
    EXPECT_TRUE(Logged("Admob_BannerAd_Comp event received with message: No fill."));
    EXPECT_EQ(Status().bannersVisible, 0);
}

} // namespace

namespace {

// The SDK's thread handles events while the main loop goes on asking: run under
// ThreadSanitizer too (build-tsan), it shows the module's shared state is guarded.
TEST_F(AdmobModule, EveryRewardedShowIsAnsweredOnceWhileTheSdkThreadRaisesEventsAlongside) {
    // No latency and short ads make loads, shows and closes follow each other quickly, so that SDK
    // events often meet calls from the main loop. The settings are in place before Start sends its
    // first requests.
    mobileads::HouseAdSettings s;
    s.latency = 0;
    s.duration = 0.2;
    HouseAdTestController::Configure(s);
    Start(AllIds());
    // Sized up front and not resized, so no entry moves while its callback is still out.
    std::vector<Answers> video(60), inter(60);
    // Each pass asks for both rewarded kinds, whatever state they are in. The other calls use
    // different intervals, so the mix keeps changing: pass 0 shows app-open and banner, pass 3
    // hides the video, pass 5 hides the interstitial and shows a banner.
    for (size_t i = 0; i < video.size(); ++i) {
        adv->Video_RewardedAd_Show(video[i].Callback());
        adv->Interstitial_RewardedAd_Show(inter[i].Callback());
        adv->Intersitial_Show();
        if (i % 13 == 0) adv->OpenAd_Show();
        if (i % 7 == 3) adv->Video_RewardedAd_Hide();
        if (i % 11 == 5) adv->Intersitial_Hide();
        if (i % 5 == 0) adv->BannerAd_Show();
        // No waiting for the event thread: it runs alongside these frames.
        t.Tick();
        t.Tick();
    }
    // Everything still on the way arrives.
    for (int i = 0; i < 40; ++i)
        Step();
    // Whether an answer is true or false depends on timing, so only the count and the thread are
    // checked. Each of the 60 shows of either kind must have exactly one answer, given on the main
    // loop.
    for (size_t i = 0; i < video.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(video[i].results.size(), 1u);
        ASSERT_EQ(inter[i].results.size(), 1u);
        EXPECT_EQ(video[i].onMain, std::vector<bool>{true});
        EXPECT_EQ(inter[i].onMain, std::vector<bool>{true});
    }
    EXPECT_FALSE(Status().showing);
}

} // namespace
