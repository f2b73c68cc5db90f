// Scene changes: the three phases, the progress the scheduler receives with the default and
// with smaller steps, the scheduler's replacement, failures, and the module's own view.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "ormek/Module_CoroutineComp.h"
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"
#include "ormek/Modules/SceneModule/Module_BaseSceneComp.h"
#include "ormek/Modules/SceneModule/SceneModule.h"
#include "ormek/Modules/SceneModule/SceneTableDataBase.h"
#include "ormek/Modules/SceneModule/ScenesDefaultCheduler.h"
#include "tests/ormek/Modules/ViewManagerModule/ViewTestSupport.h"

using ormek::Args;
using ormek::SceneModule;

namespace scenetest {

// Has no behaviour of its own; it only serves as the owner type that the scene component template
// asks for.
class SceneOwner : public ormek::ManagerContorBase<SceneOwner> {};

// A scene whose routines record when they run and set Process to what the test asks.
class TestScene : public ormek::Module_BaseSceneComp<SceneOwner> {
public:
    // The list is kept by reference and must outlive the scene. In the fixture it is declared
    // before the scenes, so it is destroyed after them.
    TestScene(std::string scene, std::vector<std::string>& calls)
        : scene(std::move(scene)), calls(calls) {}
    std::string scene;
    std::vector<std::string>& calls;
    // What each routine leaves in Process. At 1 the phase counts as finished; a smaller value
    // makes the change wait until the test raises it.
    float processAfterLoad = 1;
    float processAfterUnload = 1;

    std::string GetSceneName() override { return scene; }
    engine::Routine LoadScene() override {
        return engine::MakeRoutine([this]() -> engine::Routine {
            // Notes the active scene at the moment of running, which shows whether the engine had
            // already switched. The lambda captures this, so the scene object must live until the
            // routine ends.
            calls.push_back(scene + ".load in " + engine::SceneManager::GetActiveScene().name);
            Process = processAfterLoad;
            co_return;
        });
    }
    engine::Routine UnloadScene() override {
        return engine::MakeRoutine([this]() -> engine::Routine {
            calls.push_back(scene + ".unload");
            Process = processAfterUnload;
            co_return;
        });
    }
};

// Records what it is told, with the frame it was told in.
class Recorder : public ormek::IScenesChedulerBase {
public:
    explicit Recorder(engine::TestEngine& t) : t(t) {}
    engine::TestEngine& t;
    std::vector<std::string> events;
    std::vector<float> progress;
    // Filled together with progress, so index i of both belongs to the same report.
    std::vector<int> frames;
    int startFrame = -1;

    void StartLoadChanage() override {
        events.push_back("start");
        startFrame = t.engine().time().frameCount;
    }
    void UpdataProgress(float p) override {
        progress.push_back(p);
        frames.push_back(t.engine().time().frameCount);
    }
    void EndLoadChanage() override { events.push_back("end"); }
    // Looks at the last event only. A test that starts a second change has to clear events first,
    // or the wait would end at once on the old "end".
    bool ended() const { return !events.empty() && events.back() == "end"; }
};

} // namespace scenetest

namespace {

using namespace scenetest;
using viewtest::UiStage;

// Prepares two scenes with one differently named object each, so finding HomeThing or Arena tells
// which scene the engine really holds. The recorder stands in for the scheduler and notes each
// report.
class SceneChange : public UiStage {
protected:
    void SetUp() override {
        UiStage::SetUp();
        engine::SceneManager::RegisterScene("home", R"({"objects": [{"name": "HomeThing"}]})",
                                            "test");
        engine::SceneManager::RegisterScene("battle", R"({"objects": [{"name": "Arena"}]})",
                                            "test");
        recorder = std::make_shared<Recorder>(t);
        home = std::make_shared<TestScene>("home", calls);
        battle = std::make_shared<TestScene>("battle", calls);
    }
    SceneModule* Start(Args args) {
        auto* root = ormek::Manager_ManagerModel::Instance();
        // Started first, because SceneModule stays in Loading as long as the routine module is
        // absent.
        root->StartModule<ormek::CoroutineModule>();
        auto* m = root->StartModule<SceneModule>(nullptr, std::move(args));
        EXPECT_TRUE(RunUntilStarted(m));
        return m;
    }
    // Args holds values of different types, so the pointer is converted to the interface type here
    // and not passed as a pointer to Recorder.
    SceneModule* Start() { return Start({std::shared_ptr<ormek::IScenesChedulerBase>(recorder)}); }
    bool RunUntilEnded(Recorder& r, double seconds = 5) {
        return t.RunUntil([&r] { return r.ended(); }, seconds);
    }

    std::vector<std::string> calls;
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<TestScene> home, battle;
};

void ExpectProgress(const std::vector<float>& got, const std::vector<float>& want) {
    // The size is asserted first because the loop indexes got by the length of want. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << "update " << i;
}

TEST_F(SceneChange, TheDefaultStepReportsEachPhaseOnce) {
    auto* m = Start();
    m->ChangeScene(home);
    ASSERT_TRUE(RunUntilEnded(*recorder));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "end"}));
    // The three phases end at 0.3, 0.7 and 1.0; with the default step each is reported once, at
    // its end.
    ExpectProgress(recorder->progress, {0.3f, 0.7f, 1.0f});
    // Exact on purpose: a bar that compares with 1 must not be left at a value just below it by
    // rounding.
    EXPECT_EQ(recorder->progress.back(), 1.0f);
    // No scene before the first change: 0 to 0.3 in the first step.
    EXPECT_LE(recorder->frames[0] - recorder->startFrame, 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "home");
    EXPECT_TRUE(engine::GameObject::Find("HomeThing"));
    // The active scene is already home when the routine runs, so LoadScene may rely on the new
    // scene's objects. No unload appears, as there was no scene before.
    EXPECT_EQ(calls, (std::vector<std::string>{"home.load in home"}));
    EXPECT_EQ(m->ChangeSceneComp->CurrSceneLoadComp, home);

    // The home scene still reads 1 from its set-up, so its tear-down phase ends at once.
    recorder->progress.clear();
    recorder->events.clear();
    m->ChangeScene(battle);
    ASSERT_TRUE(RunUntilEnded(*recorder));
    ExpectProgress(recorder->progress, {0.3f, 0.7f, 1.0f});
    EXPECT_LE(recorder->frames[0] - recorder->startFrame, 1);
    // The order matters: the old scene tears itself down before the new one is loaded by the
    // engine and set up.
    EXPECT_EQ(calls, (std::vector<std::string>{"home.load in home", "home.unload",
                                               "battle.load in battle"}));
    EXPECT_FALSE(engine::GameObject::Find("HomeThing"));
    EXPECT_TRUE(engine::GameObject::Find("Arena"));
    EXPECT_EQ(m->ChangeSceneComp->CurrSceneLoadComp, battle);
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST_F(SceneChange, SmallerStepsCreepAfterWhatTheSceneReports) {
    auto* m = Start();
    // Each phase is cut into ten steps: 0.3 / 10 = 0.03 for the first, 0.4 / 10 = 0.04 for the
    // second and again 0.03 for the third.
    m->LoadingSteps = 10;
    battle->processAfterLoad = 0.5f;
    m->ChangeScene(battle);
    // 10 steps of 0.03, 10 of 0.04, then five of 0.03 up to the reported half.
    ASSERT_TRUE(t.RunUntil([&] { return recorder->progress.size() == 25; }, 5));
    // Gives the change time to run past the reported half. The progress must still hold 25
    // entries, the last at 0.7 + 5 * 0.03 = 0.85.
    t.RunFrames(30);
    std::vector<float> want;
    for (int i = 1; i <= 10; ++i)
        want.push_back(0.03f * float(i));
    for (int i = 1; i <= 10; ++i)
        want.push_back(0.3f + 0.04f * float(i));
    for (int i = 1; i <= 5; ++i)
        want.push_back(0.7f + 0.03f * float(i));
    ExpectProgress(recorder->progress, want);
    // Starts at 21 because the third phase begins at index 20; both frames compared then lie
    // within that phase.
    for (size_t i = 21; i < 25; ++i) // one step per frame
        EXPECT_EQ(recorder->frames[i], recorder->frames[i - 1] + 1) << i;
    EXPECT_FALSE(recorder->ended()); // waiting for the scene to report more

    // Raising the value lets the remaining five steps run, from 0.88 up to 1.0.
    battle->Process = 1;
    ASSERT_TRUE(RunUntilEnded(*recorder));
    for (int i = 6; i <= 10; ++i)
        want.push_back(0.7f + 0.03f * float(i));
    ExpectProgress(recorder->progress, want);
    EXPECT_EQ(recorder->progress.back(), 1.0f);
}

TEST_F(SceneChange, AReplacedSchedulerGetsTheFollowingReports) {
    auto* m = Start();
    m->ChangeScene(home);
    // Stops after the first phase, so the replacement happens in the middle of a running change.
    ASSERT_TRUE(t.RunUntil([&] { return recorder->progress.size() == 1; }, 5));
    auto next = std::make_shared<Recorder>(t);
    m->SetSceneCheduler(next);
    ASSERT_TRUE(RunUntilEnded(*next));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"start"});
    ExpectProgress(recorder->progress, {0.3f});
    // The new scheduler gets the rest and the end, but no start, because the change had already
    // begun. One that sets itself up in StartLoadChanage must be ready for that.
    ExpectProgress(next->progress, {0.7f, 1.0f});

    m->SetSceneCheduler(nullptr); // shows nothing, and the change still runs
    EXPECT_TRUE(
        std::dynamic_pointer_cast<ormek::ScenesDefaultCheduler>(m->ChangeSceneComp->Cheduler));
    m->ChangeScene(battle);
    // No recorder listens any more, so the arrival of the scene's object is the sign that the
    // change went through.
    ASSERT_TRUE(t.RunUntil([] { return engine::GameObject::Find("Arena") != nullptr; }, 5));
}

TEST_F(SceneChange, ArgumentsOtherThanOneSchedulerGiveTheDefault) {
    auto* m = Start({std::string("not a scheduler")});
    EXPECT_TRUE(
        std::dynamic_pointer_cast<ormek::ScenesDefaultCheduler>(m->ChangeSceneComp->Cheduler));
    // No argument at all, and a valid scheduler followed by a second value: only a list of exactly
    // one scheduler is taken.
    for (const Args& args : std::vector<Args>{
             {}, {std::shared_ptr<ormek::IScenesChedulerBase>(recorder), std::string("x")}}) {
        auto other = std::make_shared<SceneModule>();
        // Load is called directly on modules that the manager does not know, which is enough to
        // see which scheduler was chosen.
        other->Load(args);
        EXPECT_TRUE(std::dynamic_pointer_cast<ormek::ScenesDefaultCheduler>(
            other->ChangeSceneComp->Cheduler));
    }
    auto given = std::make_shared<SceneModule>();
    given->Load({std::shared_ptr<ormek::IScenesChedulerBase>(recorder)});
    EXPECT_EQ(given->ChangeSceneComp->Cheduler, recorder);
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST_F(SceneChange, ASceneTheEngineCannotLoadStopsTheChange) {
    auto* m = Start();
    m->ChangeScene(home);
    ASSERT_TRUE(RunUntilEnded(*recorder));
    recorder->events.clear();
    recorder->progress.clear();
    auto nowhere = std::make_shared<TestScene>("nowhere", calls);
    m->ChangeScene(nowhere);
    t.RunFrames(20);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "Scene 'nowhere'"));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"start"});
    // The first phase was reported before the engine refused the scene, so the progress stays at
    // 0.3 and no end follows. A scheduler that shows a screen at the start gets no call to hide
    // it.
    ExpectProgress(recorder->progress, {0.3f});
    // The component still names home, which matches the scene that the engine kept.
    EXPECT_EQ(m->ChangeSceneComp->CurrSceneLoadComp, home);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "home");
    EXPECT_TRUE(m->CoroutineComp->CoroutineTasks.empty()); // the change has ended
}

TEST_F(SceneChange, TheModuleNeedsTheRoutineModule) {
    auto* m = ormek::Manager_ManagerModel::Instance()->StartModule<SceneModule>();
    t.RunFrames(3);
    // The missing module leaves it waiting in Loading and logs an error, instead of starting
    // without routines.
    EXPECT_EQ(m->State, ormek::ModelBaseState::Loading);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "CoroutineModule User but No Load"));
}

TEST_F(SceneChange, TheModulesOwnLoadingViewIsMadeOnce) {
    // Resources come before views, and both before the scene module, whose view is placed under
    // the root that the view module provides.
    StartResources();
    auto* views = StartViews();
    auto* m = Start();
    auto view = m->GetLoadingViewComp();
    ASSERT_TRUE(view);
    EXPECT_EQ(m->GetLoadingViewComp(), view);
    EXPECT_EQ(view->State, ormek::ModelCompBaseState::Start);
    ASSERT_TRUE(view->UIGameobject);
    EXPECT_EQ(view->UIGameobject->transform()->parent(), views->HightUIRoot());
    // A single entry after two requests: the second call returned the existing view and registered
    // nothing new.
    EXPECT_EQ(views->mHightViewComps, std::vector<ormek::ViewComp*>{view.get()});
    ASSERT_TRUE(view->LoadProgress);
    view->UpdataProgress(0.7f);
    EXPECT_FLOAT_EQ(view->LoadProgress->value(), 0.7f);
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST(SceneTableDataBase, ReadsScenesById) {
    ormek::SceneTableDataBase table;
    // The first row names the columns and the second describes them, so the row with Id 2 is the
    // only data row.
    ASSERT_TRUE(
        table.ReadXml("<Root><Row><Cell>Id</Cell><Cell>SceneName</Cell></Row>"
                      "<Row><Cell>Id is Describe</Cell><Cell>SceneName is Describe</Cell></Row>"
                      "<Row><Cell>2</Cell><Cell>battle</Cell></Row></Root>"));
    ASSERT_TRUE(table.GetData(2));
    EXPECT_EQ(table.GetData(2)->SceneName, "battle");
}

} // namespace
