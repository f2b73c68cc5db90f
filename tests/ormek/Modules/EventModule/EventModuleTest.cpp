#include <gtest/gtest.h>

#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/EventModule/EventModule.h"

using namespace ormek;

namespace {

struct Listener {
    std::vector<std::string>* log;
    void OnPing() { log->push_back("member"); }
};

std::vector<std::string>* freeLog = nullptr;
void FreePing() {
    freeLog->push_back("free");
}

struct EventFixture : ::testing::Test {
    engine::TestEngine t;
    EventModule* events = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        events = Manager_ManagerModel::Instance()->StartModule<EventModule>();
        t.Tick();
        freeLog = &log;
    }
};

} // namespace

TEST_F(EventFixture, LoadsAndStartsLikeAnyModule) {
    EXPECT_EQ(events->State, ModelBaseState::Start);
    EXPECT_EQ(events->DataComp->State, ModelCompBaseState::Start);
}

TEST_F(EventFixture, ListenersRunInRegistrationOrderWithTheirArguments) {
    events->Add("e", EventDelegate1([&] { log.push_back("one"); }));
    events->Add("e", EventDelegate2([&](const EventArg& a) {
                    log.push_back("two:" + std::to_string(std::any_cast<int>(a[0])));
                }));
    events->Add("e", EventDelegate3([&](const std::string& eid, const EventArg& a) {
                    log.push_back("three:" + eid + ":" + std::to_string(a.Args().size()));
                }));
    events->Add("other", EventDelegate1([&] { log.push_back("other"); }));
    events->OnTrigger("e", EventArg({5, 6}));
    EXPECT_EQ(log, (std::vector<std::string>{"one", "two:5", "three:e:2"}));
    events->OnTrigger("missing");
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(EventFixture, ListenerAddedTwiceRunsTwiceAndNeedsTwoRemovals) {
    EventDelegate1 ping([&] { log.push_back("ping"); });
    events->Add("e", ping);
    events->Add("e", ping);
    events->OnTrigger("e");
    EXPECT_EQ(log.size(), 2u);
    events->Remove("e", ping);
    events->OnTrigger("e");
    EXPECT_EQ(log.size(), 3u);
    events->Remove("e", ping);
    EXPECT_EQ(events->DataComp->m_events.count("e"), 0u);
    events->OnTrigger("e");
    EXPECT_EQ(log.size(), 3u);
}

// Listeners are the same when made from the same function, or the same object and method.
TEST_F(EventFixture, RemoveMatchesSameFunctionOrSameTargetAndMethod) {
    Listener a{&log}, b{&log};
    events->Add("e", EventDelegate1(&a, &Listener::OnPing));
    events->Add("e", EventDelegate1(&b, &Listener::OnPing));
    events->Add("e", EventDelegate1(&FreePing));
    events->Remove("e", EventDelegate1(&b, &Listener::OnPing));
    events->Remove("e", EventDelegate1(&FreePing));
    events->Remove("e", EventDelegate1([] {})); // a different listener: nothing removed
    events->OnTrigger("e");
    EXPECT_EQ(log, std::vector<std::string>{"member"});
    ASSERT_EQ(events->DataComp->m_events.at("e")->m_edlgs.size(), 1u);
}

// Listeners made from different lambdas are different listeners, even when each is the first
// delegate made from its lambda; a copy of one is that same listener.
TEST_F(EventFixture, RemoveTellsDelegatesOfDifferentLambdasApart) {
    EventDelegate1 a([&] { log.push_back("a"); });
    EventDelegate1 b([&] { log.push_back("b"); });
    EventDelegate<int> typedA([&](int) { log.push_back("typedA"); });
    EventDelegate<int> typedB([&](int) { log.push_back("typedB"); });
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(EventDelegate1(a) == a);
    events->Add("e", a);
    events->Add("e", b);
    events->Add("e", typedA);
    events->Add("e", typedB);
    events->Remove("e", b);
    events->Remove("e", typedB);
    events->OnTrigger("e");
    events->OnTrigger<int>("e", 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "typedA"}));
}

// Each dispatch works on a snapshot: a listener that removes itself still runs in that
// dispatch, and one added during it runs from the next.
TEST_F(EventFixture, DispatchUsesASnapshot) {
    EventDelegate1 late([&] { log.push_back("late"); });
    EventDelegate1 self;
    self = EventDelegate1([&] {
        log.push_back("self");
        events->Remove("e", self);
        events->Add("e", late);
    });
    events->Add("e", self);
    events->Add("e", EventDelegate1([&] { log.push_back("after"); }));
    events->OnTrigger("e");
    EXPECT_EQ(log, (std::vector<std::string>{"self", "after"}));
    log.clear();
    events->OnTrigger("e");
    EXPECT_EQ(log, (std::vector<std::string>{"after", "late"}));
}

// A listener removing the last listener of the id mid-dispatch, and triggering recursively.
TEST_F(EventFixture, ListenersMayRemoveTheIdAndTriggerAgain) {
    EventDelegate1 only;
    int depth = 0;
    only = EventDelegate1([&] {
        log.push_back("run" + std::to_string(depth));
        if (depth++ == 0) events->OnTrigger("e");
        events->Remove("e", only);
    });
    events->Add("e", only);
    events->OnTrigger("e");
    EXPECT_EQ(log, (std::vector<std::string>{"run0", "run1"}));
    EXPECT_EQ(events->DataComp->m_events.count("e"), 0u);
}

TEST_F(EventFixture, TypedTriggersReachOnlyTheirOwnType) {
    events->Add("e", EventDelegate<int>([&](int v) { log.push_back("int:" + std::to_string(v)); }));
    events->Add("e", EventDelegate<float>([&](float) { log.push_back("float"); }));
    events->Add("e", EventDelegate1([&] { log.push_back("plain"); }));
    events->Add("e", EventDelegate2([&](const EventArg& a) {
                    log.push_back("arg:" + std::to_string(a.Args().size()));
                }));
    events->OnTrigger<int>("e", 3);
    EXPECT_EQ(log, std::vector<std::string>{"int:3"});
    log.clear();
    events->OnTrigger("e");
    EXPECT_EQ(log, (std::vector<std::string>{"plain", "arg:0"}));
}

TEST_F(EventFixture, ListenerExceptionReachesTheCaller) {
    events->Add("e", EventDelegate1([] { throw std::runtime_error("listener failed"); }));
    events->Add("e", EventDelegate1([&] { log.push_back("never"); }));
    EXPECT_THROW(events->OnTrigger("e"), std::runtime_error);
    EXPECT_TRUE(log.empty());
}

// Closing the module drops its data component with every entry: nothing is reached after it,
// also when a listener closes the module in the middle of a dispatch.
TEST_F(EventFixture, ClosingTheModuleDropsEveryEntry) {
    events->Add("e", EventDelegate1([&] {
                    log.push_back("closer");
                    Manager_ManagerModel::Instance()->CloseModule<EventModule>();
                }));
    events->Add("e", EventDelegate1([&] { log.push_back("second"); }));
    events->OnTrigger("e"); // the snapshot still reaches the second listener
    EXPECT_EQ(log, (std::vector<std::string>{"closer", "second"}));
    EXPECT_EQ(events->State, ModelBaseState::Close);
    EXPECT_EQ(events->DataComp, nullptr);
    log.clear();
    events->OnTrigger("e");
    events->Add("e", EventDelegate1([&] { log.push_back("after close"); }));
    events->OnTrigger("e");
    EXPECT_TRUE(log.empty());
}
