/*
 * Checks coroutines, delayed invokes, posted calls and the stopwatch against a TestEngine whose
 * frames pass only when a test calls Tick or RunFrames, so exact frames and times can be asserted.
 * Most tests start a routine on a Host component, step frames and then compare a log or counter
 * that the routine wrote. The first tests step a Routine by hand with MoveNext instead, with no
 * engine at all. Routine bodies capture test locals by reference, so a routine must have ended or
 * been stopped before those locals go.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Routine.h"
#include <thread>
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

struct Host : Behaviour {};

Host* MakeHost() { return GameObject::Create("Host")->AddComponent<Host>(); }

} // namespace

TEST(Routine, MoveNextStepsByHandAndShowsYields) {
    auto body = []() -> Routine {
        co_yield nullptr;
        co_yield Seconds{1.5f};
        // The inner lambda is called on the spot, so the yielded value is itself a Routine and
        // shows up as Nested. Stepping by hand does not run it: the next MoveNext on the outer
        // routine simply reaches its end.
        co_yield []() -> Routine { co_yield nullptr; }();
    };
    Routine r = body();
    ASSERT_TRUE(r.MoveNext());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r.Current()));
    ASSERT_TRUE(r.MoveNext());
    ASSERT_TRUE(std::holds_alternative<Seconds>(r.Current()));
    EXPECT_FLOAT_EQ(std::get<Seconds>(r.Current()).seconds, 1.5f);
    ASSERT_TRUE(r.MoveNext());
    EXPECT_TRUE(std::holds_alternative<Nested>(r.Current()));
    EXPECT_FALSE(r.MoveNext());
    // Stepping a finished routine is allowed and keeps returning false.
    EXPECT_FALSE(r.MoveNext());
    EXPECT_TRUE(r.Done());
}

TEST(Routine, ExceptionRethrownFromMoveNextAndEndsIt) {
    auto body = []() -> Routine {
        co_yield nullptr;
        throw std::runtime_error("bad step");
    };
    Routine r = body();
    EXPECT_TRUE(r.MoveNext());
    // The exception comes out of the step that hits it. The routine then counts as ended, so the
    // call after it returns false and does not throw again.
    EXPECT_THROW(r.MoveNext(), std::runtime_error);
    EXPECT_FALSE(r.MoveNext());
}

// Each yield kind resumes in the frame and phase it promises.
TEST(Routine, EachYieldKindResumesWhenDue) {
    TestEngine t(0.1);
    t.Tick();
    auto* host = MakeHost();
    std::vector<std::pair<std::string, int>> log;
    bool flag = false;
    auto op = std::make_shared<AsyncOperation>();
    // Each entry carries the frame number, so the final comparison checks both the order and the
    // frame of every resume.
    auto mark = [&](const char* what) { log.push_back({what, Time::frameCount()}); };
    host->StartCoroutine(MakeRoutine([&]() -> Routine {
        mark("start");            // runs inside StartCoroutine, frame 1
        co_yield nullptr;         // frame 2
        mark("next");
        // At 0.1 s a frame, 0.25 s is first covered after three frames: yielded in frame 2,
        // resumed in frame 5.
        co_yield Seconds{0.25f};  // due at t = 0.35: frame 5 (t = 0.4)
        mark("seconds");
        co_yield Until{[&] { return flag; }};
        mark("until");
        co_yield op;
        mark("async");
        co_yield EndOfFrame{};    // same frame
        mark("endofframe");
        co_yield WaitForFixedUpdate{};
        mark("fixed");
        co_yield SecondsRealtime{0.3f};
        mark("realtime");
    }));
    t.RunFrames(4); // frames 2..5
    // Set between frames 5 and 6, so the condition is first seen true in frame 6.
    flag = true;
    t.Tick(); // frame 6: until holds
    t.Tick(); // frame 7
    // Completing the operation does not resume the routine on the spot. The entry would then carry
    // frame 7, while the log expects 8.
    op->Complete();
    // The end-of-frame wait resumes still in frame 8, the fixed update comes in frame 9, and 0.3 s
    // of real time at 0.1 s a frame gives 9 + 3 = 12.
    t.RunFrames(5); // async at frame 8, then end-of-frame, fixed, realtime
    std::vector<std::pair<std::string, int>> expected{
        {"start", 1},  {"next", 2},       {"seconds", 5}, {"until", 6},
        {"async", 8},  {"endofframe", 8}, {"fixed", 9},   {"realtime", 12}};
    EXPECT_EQ(log, expected);
}

TEST(Routine, NestedRoutineRunsToCompletionFirst) {
    TestEngine t;
    auto* host = MakeHost();
    std::vector<std::string> order;
    // The vector comes in as a parameter because a coroutine copies its parameters into its own
    // frame, while captures stay in the lambda object.
    auto inner = [](std::vector<std::string>* out) -> Routine {
        out->push_back("inner1");
        co_yield nullptr;
        out->push_back("inner2");
    };
    host->StartCoroutine(MakeRoutine([&]() -> Routine {
        order.push_back("outer1");
        co_yield inner(&order);
        order.push_back("outer2");
    }));
    // Starting the outer routine also runs the nested one up to its first yield, before any frame
    // has passed.
    EXPECT_EQ(order, (std::vector<std::string>{"outer1", "inner1"}));
    t.Tick();
    // The outer routine goes on in the same frame in which the nested one ends; nesting costs no
    // extra frame.
    EXPECT_EQ(order, (std::vector<std::string>{"outer1", "inner1", "inner2", "outer2"}));
}

TEST(Routine, StopsOnStopDestroyOrDeactivateButNotOnDisable) {
    TestEngine t;
    struct Case {
        const char* name;
        std::function<void(Host*, Coroutine)> act;
        bool keepsRunning;
    };
    std::vector<Case> cases{
        {"StopCoroutine", [](Host* h, Coroutine c) { h->StopCoroutine(c); }, false},
        {"StopAll", [](Host* h, Coroutine) { h->StopAllCoroutines(); }, false},
        {"Destroy", [](Host* h, Coroutine) { Destroy(h->gameObject()); }, false},
        {"Deactivate", [](Host* h, Coroutine) { h->gameObject()->SetActive(false); }, false},
        {"Disable", [](Host* h, Coroutine) { h->SetEnabled(false); }, true},
    };
    for (auto& c : cases) {
        auto* host = MakeHost();
        int steps = 0;
        Coroutine co = host->StartCoroutine(MakeRoutine([&]() -> Routine {
            for (;;) {
                ++steps;
                co_yield nullptr;
            }
        }));
        t.Tick();
        c.act(host, co);
        t.Tick(); // a destroyed object still runs this frame; it is gone at its end
        // Taken after the extra frame, so the last step of a destroyed object's routine is not
        // mistaken for one that keeps running.
        int before = steps;
        t.RunFrames(3);
        EXPECT_EQ(steps > before, c.keepsRunning) << c.name;
        // The routine holds a reference to steps, which goes out of scope with this pass of the
        // loop, so it has to be stopped here.
        if (c.keepsRunning) host->StopAllCoroutines();
    }
}

TEST(Routine, StartOnInactiveObjectIsRefused) {
    TestEngine t;
    auto* host = MakeHost();
    host->gameObject()->SetActive(false);
    bool ran = false;
    Coroutine c = host->StartCoroutine(MakeRoutine([&]() -> Routine {
        ran = true;
        co_return;
    }));
    // A refused start gives back an empty handle, and not even the part of the body before the
    // first yield runs.
    EXPECT_FALSE(c);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "inactive"));
}

TEST(Invoke, DelayRepeatAndCancel) {
    TestEngine t(0.1);
    auto* host = MakeHost();
    int once = 0, repeats = 0;
    host->Invoke([&] { ++once; }, 0.25f);
    // The first call comes after 0.1 s and the rest every 0.2 s. The name is what IsInvoking and
    // CancelInvoke look it up by.
    host->InvokeRepeating([&] { ++repeats; }, 0.1f, 0.2f, "tick");
    t.RunFrames(2); // t = 0.2
    EXPECT_EQ(once, 0);
    t.Tick(); // 0.3
    EXPECT_EQ(once, 1);
    t.RunFrames(7); // 1.0: repeats at 0.1, 0.3, 0.5, 0.7, 0.9
    EXPECT_EQ(repeats, 5);
    EXPECT_TRUE(host->IsInvoking("tick"));
    host->CancelInvoke("tick");
    t.RunFrames(5);
    EXPECT_EQ(repeats, 5);
    EXPECT_EQ(once, 1);
}

TEST(MainThread, PostedCallsRunAtNextFrameInOrder) {
    TestEngine t;
    std::vector<int> got;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) MainThread::Post([&got, i] { got.push_back(i); });
    });
    // Joining first means that all 100 calls are already posted, so the empty list shows they wait
    // for a frame and not for the worker.
    worker.join();
    EXPECT_TRUE(got.empty());
    t.Tick();
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], i);
}

TEST(Stopwatch, ReadsTheEngineClock) {
    TestEngine t;
    Stopwatch sw;
    sw.Start();
    // Only the clock moves here and no frame runs, so the stopwatch must read the clock itself and
    // not a per-frame time.
    t.clock().Advance(0.3);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 300);
    sw.Stop();
    t.clock().Advance(1.0);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 300);
    sw.Restart();
    EXPECT_EQ(sw.ElapsedMilliseconds(), 0);
}

TEST(Routine, AThrowingWaitConditionEndsOnlyThatRoutine) {
    TestEngine t;
    auto* host = MakeHost();
    int otherSteps = 0;
    bool resumed = false;
    host->StartCoroutine(MakeRoutine([&]() -> Routine {
        // The condition is evaluated by the scheduler while the routine is suspended, so the
        // exception arises outside the routine's own body.
        co_yield Until{[]() -> bool { throw std::runtime_error("bad condition"); }};
        resumed = true;
    }));
    host->StartCoroutine(MakeRoutine([&]() -> Routine {
        for (;;) {
            ++otherSteps;
            co_yield nullptr;
        }
    }));
    EXPECT_NO_THROW(t.RunFrames(3));
    EXPECT_FALSE(resumed);
    // One step inside StartCoroutine plus one in each of the three frames.
    EXPECT_EQ(otherSteps, 4);
    EXPECT_TRUE(t.log().Contains(LogLevel::Exception, "bad condition"));
    EXPECT_EQ(Engine::Current().runningCoroutineCount(), 1u);
}

// The compiler must destroy what a co_yield expression made exactly once (GCC 12 does it
// twice, which frees a wait condition's captures while the scheduler still holds them).
TEST(Routine, TemporariesOfAYieldAreDestroyedOnce) {
    // Static because the member functions of a local struct cannot use an automatic variable of
    // the enclosing function.
    static int alive = 0;
    struct Tracked {
        Tracked() { ++alive; }
        Tracked(const Tracked&) { ++alive; }
        // Moves count too, since a moved-from object is still destroyed; otherwise the balance
        // would drop below zero.
        Tracked(Tracked&&) noexcept { ++alive; }
        ~Tracked() { --alive; }
    };
    {
        Routine r = []() -> Routine { co_yield Until{[t = Tracked()] { return true; }}; }();
        ASSERT_TRUE(r.MoveNext());
        EXPECT_GE(alive, 1); // the condition held in Current() (and the yield's own temporary)
        EXPECT_FALSE(r.MoveNext());
    }
    // A leaked copy would leave this above zero, a double destruction below it.
    EXPECT_EQ(alive, 0);
}
