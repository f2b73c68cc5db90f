// Module and component state machines, without the root manager.
#include <gtest/gtest.h>

#include "engine/testing/TestEngine.h"
#include "ormek/ModelBase.h"
#include "ormek/Module_TimerComp.h"
#include "tests/ormek/OrmekTestSupport.h"

using namespace ormek;
using namespace ormektest;

namespace {

// A bare module with a load callback counter.
struct Fixture {
    // Shared so the module outlives any single use in a test. The tests put its components in
    // place by assigning comps before calling Load.
    std::shared_ptr<Probe<1>> module = std::make_shared<Probe<1>>();
    int callbacks = 0;
    // The lambda captures this, so the fixture must stay alive until the load has ended. With an
    // asynchronous component that is after this method returns, when the component reports.
    void Load(Args agr = {}) {
        module->Load([this](ManagerContorBase<>*) { ++callbacks; }, agr);
    }
};

} // namespace

// The two enumerations differ at their closed end: a module's Close is -1 while a component's is
// 0, so their integers can't be swapped. The last two checks show that a freshly made component or
// module is closed until something loads it.
TEST(ModelBase, EnumerationValues) {
    EXPECT_EQ(int(ModelBaseState::Close), -1);
    EXPECT_EQ(int(ModelBaseState::Loading), 1);
    EXPECT_EQ(int(ModelBaseState::LoadEnd), 2);
    EXPECT_EQ(int(ModelBaseState::Start), 3);
    EXPECT_EQ(int(ModelCompBaseState::Close), 0);
    EXPECT_EQ(int(ModelCompBaseState::Start), 3);
    EXPECT_EQ(int(ModelCompBase<>().State), 0);
    EXPECT_EQ(Probe<1>().State, ModelBaseState::Close);
}

// Nothing holds the load back, so the module is at LoadEnd and the callback has run by the time
// Load returns; no frame has to pass.
TEST(ModelBase, NoComponentsReachesLoadEndInsideLoad) {
    Fixture f;
    f.Load();
    EXPECT_EQ(f.module->State, ModelBaseState::LoadEnd);
    EXPECT_EQ(f.callbacks, 1);
}

// The last synchronous component completes the load from inside its own Load; the base Load's
// closing LoadEnd() then finds the module done and does nothing.
TEST(ModelBase, SyncComponentsFireCallbackFromLastComponentLoad) {
    Fixture f;
    auto a = std::make_shared<SyncComp>();
    auto b = std::make_shared<SyncComp>();
    a->label = "A";
    b->label = "B";
    f.module->comps = {a, b};
    // The callback samples the shared call list while it runs. Its last entry is "B.Load" only if
    // the callback fires after B has recorded its load and before the module records
    // "Probe1.LoadEnd", which is the order checked below.
    bool insideB = false;
    f.module->Load(
        [&](ManagerContorBase<>*) {
            ++f.callbacks;
            insideB = Calls().back() == "B.Load";
        },
        {});
    EXPECT_EQ(f.callbacks, 1);
    EXPECT_TRUE(insideB);
    EXPECT_EQ((std::vector<std::string>{"Probe1.Load", "A.Load", "B.Load", "Probe1.LoadEnd"}),
              Calls());
    // A LoadEnd() on a module that is already loaded returns false and leaves the callback count
    // at 1.
    EXPECT_FALSE(f.module->LoadEnd());
    EXPECT_EQ(f.callbacks, 1);
}

// The slow component stands first in the list, yet the fast one behind it is loaded in the same
// call: waiting holds back the module, not the other components. The slow component's own
// LoadEnd() then completes the module's load, without another call to the module.
TEST(ModelBase, AsyncComponentHoldsModuleInLoadingUntilItReports) {
    Fixture f;
    auto slow = std::make_shared<AsyncComp>();
    auto fast = std::make_shared<SyncComp>();
    f.module->comps = {slow, fast};
    f.Load();
    EXPECT_EQ(f.module->State, ModelBaseState::Loading);
    EXPECT_EQ(slow->State, ModelCompBaseState::Loading);
    EXPECT_EQ(fast->State, ModelCompBaseState::LoadEnd);
    EXPECT_EQ(f.callbacks, 0);
    slow->LoadEnd();
    EXPECT_EQ(f.module->State, ModelBaseState::LoadEnd);
    EXPECT_EQ(f.callbacks, 1);
    // Reporting again neither reloads nor repeats the callback.
    slow->LoadEnd();
    f.module->LoadEnd();
    EXPECT_EQ(f.callbacks, 1);
}

// The failing component goes back to Close instead of reaching LoadEnd, so the module's load never
// completes and its callback stays unfired, although the first component loaded. The engine is
// here for the log that the last check reads.
TEST(ModelBase, FailingComponentKeepsModuleLoading) {
    engine::TestEngine t;
    Fixture f;
    f.module->comps = {std::make_shared<SyncComp>(), std::make_shared<FailComp>()};
    f.Load();
    EXPECT_EQ(f.module->State, ModelBaseState::Loading);
    EXPECT_EQ(f.module->comps[1]->State, ModelCompBaseState::Close);
    EXPECT_EQ(f.callbacks, 0);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "FailComp cannot load"));
}

// A component added to a started module loads and starts at once; Start gets the module and
// the whole AddComp argument array as its two elements.
TEST(ModelBase, ComponentAddedToStartedModuleLoadsAndStartsWithModuleAndArgs) {
    Fixture f;
    f.Load();
    f.module->Start({});
    auto late = std::make_shared<SyncComp>();
    // The text is wrapped in std::string because any_cast needs the exact stored type; a bare
    // literal would be held as a const char pointer and the cast below would throw.
    f.module->AddComp(late, {7, std::string("x")});
    EXPECT_EQ(late->State, ModelCompBaseState::Start);
    EXPECT_EQ(late->MyModule, f.module.get());
    ASSERT_EQ(late->startArgs.size(), 2u);
    // The module travels as a ModelBase pointer, so a component must cast to exactly that type and
    // not to the concrete module class.
    EXPECT_EQ(std::any_cast<ModelBase*>(late->startArgs[0]), f.module.get());
    auto inner = std::any_cast<Args>(late->startArgs[1]);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(AnyInt(inner[0]), 7);
    EXPECT_EQ(std::any_cast<std::string>(inner[1]), "x");
}

// Runs the same steps with the module still loading and with its load already ended. In both cases
// AddComp loads the component at once but leaves it at LoadEnd. The module's own Start then starts
// it with the module's arguments, here none, instead of the module and argument pair that a
// component added to a started module gets.
TEST(ModelBase, ComponentAddedWhileLoadingOrLoadEndWaitsForModuleStart) {
    for (bool atLoadEnd : {false, true}) {
        SCOPED_TRACE(atLoadEnd ? "LoadEnd" : "Loading");
        Fixture f;
        auto slow = std::make_shared<AsyncComp>();
        f.module->comps = {slow};
        f.Load();
        if (atLoadEnd) slow->LoadEnd();
        auto late = std::make_shared<SyncComp>();
        f.module->AddComp(late);
        EXPECT_EQ(late->loads, 1);
        EXPECT_EQ(late->State, ModelCompBaseState::LoadEnd);
        // In the Loading case the slow component reports only now, after the late one was added;
        // the callback must still have fired exactly once in both cases.
        if (!atLoadEnd) slow->LoadEnd();
        EXPECT_EQ(f.callbacks, 1);
        f.module->Start({});
        EXPECT_EQ(late->State, ModelCompBaseState::Start);
        EXPECT_TRUE(late->startArgs.empty());
    }
}

// A component whose Load adds another: the new one is loaded by AddComp and not a second
// time by the module's walk over its list.
TEST(ModelBase, ComponentAddedDuringLoadLoadsOnce) {
    struct Adder : SyncComp {
        std::shared_ptr<SyncComp> child = std::make_shared<SyncComp>();
        void Load(ModelBase* module, const Args& agr) override {
            // The child joins before the adder has finished its own load, so the module's list
            // grows while that load is under way. Both components must end up listed, with one
            // load each and one callback.
            module->AddComp(child);
            SyncComp::Load(module, agr);
        }
    };
    Fixture f;
    auto adder = std::make_shared<Adder>();
    f.module->comps = {adder};
    f.Load();
    EXPECT_EQ(adder->child->loads, 1);
    EXPECT_EQ(f.module->GetMyComps().size(), 2u);
    EXPECT_EQ(f.module->State, ModelBaseState::LoadEnd);
    EXPECT_EQ(f.callbacks, 1);
}

// While the module is closed, AddComp leaves the component closed and unloaded; the module's Load
// picks it up later.
TEST(ModelBase, ComponentsAddedBeforeLoadAreOnlyListed) {
    Probe<1> module;
    auto comp = std::make_shared<SyncComp>();
    module.AddComp(comp);
    EXPECT_EQ(comp->State, ModelCompBaseState::Close);
    EXPECT_EQ(comp->loads, 0);
    module.Load(Args{});
    EXPECT_EQ(comp->loads, 1);
}

// The call list shows the module's own Start recorded first and the components after it in list
// order. They receive the arguments given to the module, so the 1 reaches A as its first element.
TEST(ModelBase, StartStartsComponentsInOrderThenModule) {
    Fixture f;
    auto a = std::make_shared<SyncComp>();
    auto b = std::make_shared<SyncComp>();
    a->label = "A";
    b->label = "B";
    f.module->comps = {a, b};
    f.Load();
    // Drops the entries written during the load, so the comparison sees only the starts.
    Calls().clear();
    f.module->Start({1});
    EXPECT_EQ((std::vector<std::string>{"Probe1.Start", "A.Start", "B.Start"}), Calls());
    EXPECT_EQ(f.module->State, ModelBaseState::Start);
    EXPECT_EQ(AnyInt(a->startArgs.at(0)), 1);
}

// Removal also clears the component's pointer to its module. The test holds its own reference to
// a, which lets it read the state after the module has let go.
TEST(ModelBase, RemoveCompTakesItOutAndClosesIt) {
    Fixture f;
    auto a = std::make_shared<SyncComp>();
    auto b = std::make_shared<SyncComp>();
    f.module->comps = {a, b};
    f.Load();
    f.module->RemoveComp(a);
    EXPECT_EQ(a->State, ModelCompBaseState::Close);
    EXPECT_EQ(a->MyModule, nullptr);
    ASSERT_EQ(f.module->GetMyComps().size(), 1u);
    EXPECT_EQ(f.module->GetMyComps()[0], b);
}

// Closing empties the component list as well, but the class's instance still points at the closed
// module, so a non-null instance doesn't mean a started one.
TEST(ModelBase, CloseClosesComponentsAndKeepsInstance) {
    Fixture f;
    auto a = std::make_shared<SyncComp>();
    f.module->comps = {a};
    f.Load();
    f.module->Start({});
    f.module->Close();
    EXPECT_EQ(f.module->State, ModelBaseState::Close);
    EXPECT_EQ(a->State, ModelCompBaseState::Close);
    EXPECT_TRUE(f.module->GetMyComps().empty());
    EXPECT_EQ(Probe<1>::InstanceOrNull(), f.module.get());
}

// The qualified name reads the pointer in the untyped base; it and the one seen through the typed
// component must name the same module.
TEST(ModelBase, TypedComponentKnowsItsModule) {
    struct Typed : ModelCompBase<Probe<2>> {};
    Probe<2> module;
    auto comp = std::make_shared<Typed>();
    module.AddComp(comp);
    module.Load(Args{});
    EXPECT_EQ(comp->MyModule, &module);
    EXPECT_EQ(comp->ModelCompBase<>::MyModule, &module);
}

// The instance is kept per class. The second module takes over from the first, and at the end of
// the block they are destroyed in reverse order, second then first, after which the lookup gives
// null.
TEST(ModelBase, InstanceIsTheLatestConstructedAndLogsWhenEmpty) {
    engine::TestEngine t;
    EXPECT_EQ(Probe<3>::Instance(), nullptr);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "This Model No LoadEnd:Probe<3>"));
    {
        Probe<3> first;
        EXPECT_EQ(Probe<3>::Instance(), &first);
        Probe<3> second;
        EXPECT_EQ(Probe<3>::Instance(), &second);
    }
    // A module that no longer exists is never handed out.
    EXPECT_EQ(Probe<3>::InstanceOrNull(), nullptr);
}

// A module without the timer or coroutine component still accepts these calls: timers give 0, a
// coroutine gives null, and each kind logs an error. ModuleName is set by hand because the message
// begins with it.
TEST(ModelBase, ForwardersWithoutStandardComponentsLogAndReturnEmpty) {
    engine::TestEngine t;
    Probe<1> module;
    module.ModuleName = "Game";
    EXPECT_EQ(module.VP(1.0f, [] {}), 0u);
    EXPECT_EQ(module.VP<int>(
                  1.0f, 0, [](int) {}, 3),
              0u);
    EXPECT_EQ(module.StartCoroutine(engine::Routine{}), nullptr);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "Game No Load TimerComp"));
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "Game No Load CoroutineComp"));
}
