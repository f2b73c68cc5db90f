/*
 * Starts coroutine tasks on a module, advances a test engine by hand and checks in which frame
 * each step runs and when a task ends. The fixture starts the module and ticks once, so that it
 * has reached its Start state before a test creates a task. Routines take no step inside the call
 * that starts them; they move on while the engine ticks. They write frame numbers or words into
 * lists that the test compares afterwards, and Finished tells a stopped task from one that ran
 * out.
 */
#include <gtest/gtest.h>

#include "engine/core/AsyncOperation.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"

using namespace ormek;
using engine::MakeRoutine;
using engine::Routine;

namespace {

struct TaskFixture : ::testing::Test {
    engine::TestEngine t{0.1};
    CoroutineModule* routines = nullptr;
    std::vector<int> steps; // frame of each step

    void SetUp() override {
        routines = Manager_ManagerModel::Instance()->StartModule<CoroutineModule>();
        t.Tick();
        ASSERT_EQ(routines->State, ModelBaseState::Start);
    }
    // A routine that records the frame of each of its N steps, waiting a frame after each.
    Routine Counting(int n) {
        // N is copied into the lambda because Counting has returned before the first step runs; a
        // reference to it would dangle by then.
        return MakeRoutine([this, n]() -> Routine {
            for (int i = 0; i < n; ++i) {
                steps.push_back(engine::Time::frameCount());
                co_yield nullptr;
            }
        });
    }
    // Records every Finished of TASK as "manual" / "done".
    std::vector<std::string> finished;
    void Watch(const std::shared_ptr<CoroutineTask>& task) {
        // Tests subscribe after the task has been started, which is early enough because even an
        // empty routine does not end before the next tick. All watched tasks share the one list.
        task->Finished.Add([this](const std::shared_ptr<CoroutineTask>&, bool manual) {
            finished.push_back(manual ? "manual" : "done");
        });
    }
};

} // namespace

TEST_F(TaskFixture, FirstStepOneFrameAfterStartThenOnePerFrame) {
    int start = engine::Time::frameCount();
    auto task = routines->StartCoroutineTask(Counting(2));
    Watch(task);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(task->Running());
    // With a start in frame F the steps fall in F+1 and F+2. The routine must then be resumed once
    // more to leave its loop, so two frames would not be enough to see it finish.
    t.RunFrames(4);
    EXPECT_EQ(steps, (std::vector<int>{start + 1, start + 2}));
    EXPECT_FALSE(task->Running());
    EXPECT_EQ(finished, std::vector<std::string>{"done"});
}

TEST_F(TaskFixture, NestedRoutineRunsToCompletionFirst) {
    std::vector<std::string> order;
    auto inner = [&]() {
        return MakeRoutine([&]() -> Routine {
            order.push_back("inner1");
            co_yield nullptr;
            order.push_back("inner2");
            co_yield nullptr;
        });
    };
    routines->StartCoroutineTask(MakeRoutine([&]() -> Routine {
        order.push_back("outer1");
        // Yielding a routine runs it in place of the outer one, which resumes only after both
        // yields of the inner one are over. The lambdas hold order and inner by reference, so both
        // must live until the frames have run.
        co_yield inner();
        order.push_back("outer2");
    }));
    t.RunFrames(5);
    EXPECT_EQ(order, (std::vector<std::string>{"outer1", "inner1", "inner2", "outer2"}));
}

TEST_F(TaskFixture, PauseHoldsTheRoutineBetweenSteps) {
    int start = engine::Time::frameCount();
    auto task = routines->StartCoroutineTask(Counting(2));
    t.Tick(); // first step
    task->Pause();
    EXPECT_TRUE(task->Paused());
    // With a start in frame F the first step is in F+1 and the pause covers F+2 to F+4. After
    // Unpause the second step comes in F+5, so paused frames delay steps and are not made up for.
    t.RunFrames(3);
    task->Unpause();
    t.RunFrames(2);
    EXPECT_EQ(steps, (std::vector<int>{start + 1, start + 5}));
}

TEST_F(TaskFixture, StopDuringAPauseEndsTheTaskAtTheNextFrame) {
    auto task = routines->StartCoroutineTask(Counting(10));
    Watch(task);
    t.Tick();
    task->Pause();
    t.RunFrames(2);
    task->Stop();
    // Stop only marks the task; Finished is raised from the next tick, even though the task is
    // still paused. Code that needs the end must wait for the event and not rely on the return of
    // Stop.
    EXPECT_TRUE(finished.empty());
    t.Tick();
    EXPECT_EQ(finished, std::vector<std::string>{"manual"});
    EXPECT_FALSE(task->Running());
    EXPECT_EQ(steps.size(), 1u);
    // Start after the end restarts nothing.
    task->Start();
    task->Unpause();
    t.RunFrames(3);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(finished.size(), 1u);
}

// A stop while the routine waits takes effect when the wait is over, without a further step.
TEST_F(TaskFixture, StopWhileWaitingEndsWhenTheWaitIsOver) {
    auto op = std::make_shared<engine::AsyncOperation>();
    bool after = false;
    auto task = routines->StartCoroutineTask(MakeRoutine([&]() -> Routine {
        co_yield op;
        after = true;
    }));
    Watch(task);
    t.RunFrames(2);
    task->Stop();
    t.RunFrames(3);
    // The wait itself is not cut short: until the operation completes nothing looks at the stop,
    // so Finished can come long after Stop was called.
    EXPECT_TRUE(finished.empty()); // still waiting for the operation
    op->Complete();
    t.Tick();
    EXPECT_EQ(finished, std::vector<std::string>{"manual"});
    EXPECT_FALSE(after);
}

TEST_F(TaskFixture, EmptyRoutineEndsAtItsFirstStep) {
    // A routine without a body still takes a frame: the task counts as running until the first
    // tick, and then ends as done, not as manual.
    auto task = routines->StartCoroutineTask(Routine{});
    Watch(task);
    EXPECT_TRUE(task->Running());
    t.Tick();
    EXPECT_FALSE(task->Running());
    EXPECT_EQ(finished, std::vector<std::string>{"done"});
}

TEST_F(TaskFixture, FinishedTasksLeaveTheModuleList) {
    std::vector<std::shared_ptr<CoroutineTask>> tasks;
    for (int n : {1, 3, 50})
        tasks.push_back(routines->StartCoroutineTask(Counting(n)));
    EXPECT_EQ(routines->DataComp->AllTask.size(), 3u);
    // Three steps need four resumes, the last one to leave the loop, so five frames finish the
    // tasks of 1 and 3 steps and leave the one of 50.
    t.RunFrames(5);
    EXPECT_EQ(routines->DataComp->AllTask, std::vector<std::shared_ptr<CoroutineTask>>{tasks[2]});
    // A stopped task leaves the list in the same way as one that ran out, once the next tick has
    // ended it.
    tasks[2]->Stop();
    t.Tick();
    EXPECT_TRUE(routines->DataComp->AllTask.empty());
}

// The engine logs the exception; the task counts as finished for the lists, but Running stays
// set (nothing cleared it).
TEST_F(TaskFixture, ExceptionEndsTheWrapper) {
    auto task = routines->StartCoroutineTask(MakeRoutine([]() -> Routine {
        // The yield moves the throw into the second step, so the exception arises in a task that
        // is already under way.
        co_yield nullptr;
        throw std::runtime_error("step failed");
    }));
    Watch(task);
    t.RunFrames(3);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Exception, "step failed"));
    EXPECT_TRUE(task->Running());
    EXPECT_EQ(finished, std::vector<std::string>{"done"});
    EXPECT_TRUE(routines->DataComp->AllTask.empty());
}

TEST_F(TaskFixture, WaitsPassToTheSchedulerAndTasksSurviveSceneLoads) {
    std::vector<double> times;
    routines->StartCoroutineTask(MakeRoutine([&]() -> Routine {
        times.push_back(engine::Time::time());
        co_yield engine::Seconds{0.5f};
        times.push_back(engine::Time::time());
    }));
    engine::SceneManager::RegisterScene("other", R"({"name": "other"})", "test");
    // The load is requested before the routine has taken its first step, so the task has to
    // outlive the change of scene to record both times.
    engine::SceneManager::LoadScene("other");
    t.RunFor(1.0);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[1] - times[0], 0.5, 1e-4);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "other");
}
