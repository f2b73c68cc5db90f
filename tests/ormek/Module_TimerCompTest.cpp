/*
 * Checks how a component starts timers from lengths given in seconds, lists their ids in Model_VP
 * and lets go of them. The fixture starts the timer module, then a small module that owns the
 * component, and ticks once so that module is running. Tests start timers through the module's VP,
 * read due times straight from the timer module's queue, and run frames to see callbacks fire.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Module_TimerComp.h"
#include "ormek/Modules/TimerModule/TimerModule.h"
#include "tests/ormek/OrmekTestSupport.h"

using namespace ormek;
using namespace ormektest;

namespace {

// A module holding a timer component, the way service and game modules do.
class TimedModule : public ManagerContorBase<TimedModule> {
public:
    using ManagerContorBase<TimedModule>::Load;
    void Load(const Args& agr) override {
        TimerComp = AddComp<Module_TimerComp>();
        ManagerContorBase<TimedModule>::Load(agr);
    }
};

struct TimerCompFixture : ::testing::Test {
    engine::TestEngine t{0.01};
    TimedModule* module = nullptr;
    // TimerModule comes first because TimedModule stays in Loading without it, as the last test
    // shows. The assertion is fatal, so a module that did not start ends the test before its body
    // runs.
    void SetUp() override {
        auto* root = Manager_ManagerModel::Instance();
        root->StartModule<TimerModule>();
        module = root->StartModule<TimedModule>();
        t.Tick();
        ASSERT_EQ(module->State, ModelBaseState::Start);
    }
    TimerModuleDataComp& Data() { return *TimerModule::Instance()->DataComp; }
};

} // namespace

TEST(Module_TimerComp, SecondsBecomeWholeMilliseconds) {
    struct Case {
        float seconds;
        uint32_t ms;
    };
    // Half a millisecond (0.0005 s) gives 0, and a negative length gives 0 instead of wrapping
    // round in the unsigned result.
    for (const Case& c : std::vector<Case>{
             {1.5f, 1500}, {0.0005f, 0}, {2.0f, 2000}, {0.25f, 250}, {-1.0f, 0}, {0.0f, 0}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Module_TimerComp::ToMilliseconds(c.seconds), c.ms);
    }
}

TEST_F(TimerCompFixture, VPStartsTimersInSecondsAndListsThem) {
    int once = 0, repeat = 0, typed = 0;
    uint32_t a = module->VP(1.5f, [&] { ++once; });
    uint32_t b = module->VP(0.0005f, 100, [&] { ++repeat; });
    uint32_t c = module->VP<int>(
        0.02f, 0, [&](int v) { typed += v; }, 4);
    EXPECT_EQ(module->TimerComp->Model_VP, (std::vector<uint32_t>{a, b, c}));
    // Due times on the module clock (0 at the last tick): start + 1.
    std::map<uint32_t, uint64_t> due;
    for (uint32_t id : {a, b, c}) {
        auto entry = Data().m_queue.FindByPriority(
            ~uint64_t(0), [id](const auto& e) { return e->NTimerId == id; });
        ASSERT_NE(entry, nullptr);
        due[id] = entry->UnNextTick;
    }
    // The delays are 1500, 0 and 20 ms, each with 1 added.
    EXPECT_EQ(due[a], 1501u);
    EXPECT_EQ(due[b], 1u);
    EXPECT_EQ(due[c], 21u);
    t.RunFor(1.6);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(typed, 4);
    // A 100 ms period fits about 16 times into 1.6 s, so 15 leaves room for one run falling
    // outside.
    EXPECT_GE(repeat, 15);
    // A fired one-shot stays listed until it is reported.
    EXPECT_EQ(module->TimerComp->Model_VP.size(), 3u);
}

TEST_F(TimerCompFixture, ClearVPDeletesEveryListedTimer) {
    int runs = 0;
    module->VP(0.1f, [&] { ++runs; });
    module->VP(0.0f, 10, [&] { ++runs; });
    module->TimerComp->ClearVP();
    EXPECT_TRUE(module->TimerComp->Model_VP.empty());
    EXPECT_EQ(Data().Count(), 0);
    // Twenty frames of 0.01 s cover 0.2 s, which is past the due time of both timers.
    t.RunFrames(20);
    EXPECT_EQ(runs, 0);
}

TEST_F(TimerCompFixture, CompletionOfAnUnlistedTimerIsAnError) {
    uint32_t id = module->VP(0.1f, [] {});
    // The first report takes the id off the list without an error. The second finds it gone and
    // logs one.
    module->TimerComp->ModelTimerExecutionComplete(id);
    EXPECT_TRUE(module->TimerComp->Model_VP.empty());
    EXPECT_EQ(t.log().Count(engine::LogLevel::Error), 0u);
    module->TimerComp->ModelTimerExecutionComplete(id);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error,
                                 "ModelTimer Complete a No Keep Timer -- ModelName:"
                                 "ormek.Module_TimerComp"));
}

TEST_F(TimerCompFixture, ClosingTheComponentKeepsItsTimers) {
    int runs = 0;
    module->VP(0.05f, [&] { ++runs; });
    // Closing the owner does not clear its timers, so a callback can run after its module is
    // closed and must not rely on it.
    Manager_ManagerModel::Instance()->CloseModule<TimedModule>();
    t.RunFrames(10);
    EXPECT_EQ(runs, 1);
}

// Without a timer module the component does not load, so its module never starts.
TEST(Module_TimerComp, WithoutTimerModuleTheModuleNeverStarts) {
    engine::TestEngine t;
    // The fixture is not used here because its SetUp starts the timer module.
    auto* module = Manager_ManagerModel::Instance()->StartModule<TimedModule>();
    t.RunFrames(3);
    EXPECT_EQ(module->State, ModelBaseState::Loading);
    EXPECT_EQ(module->TimerComp->State, ModelCompBaseState::Close);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "This Model No LoadEnd:TimerModule"));
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "TimerModel User but No Load"));
}
