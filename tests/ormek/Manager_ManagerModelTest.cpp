// The root manager: starting and closing modules, the end-of-frame start, the dispatch passes
// and start by name.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/ModuleRegistry.h"
#include "ormek/Modules/TimerModule/TimerModule.h"
#include "tests/ormek/OrmekTestSupport.h"

using namespace ormek;
using namespace ormektest;

namespace ormektest {
// Registered for start by name.
class NamedProbe : public ManagerContorBase<NamedProbe> {};
ORMEK_REGISTER_MODULE(ormektest::NamedProbe);
} // namespace ormektest

namespace {

Manager_ManagerModel& Root() {
    return *Manager_ManagerModel::Instance();
}

std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (auto& [name, module] : Root().Models())
        names.push_back(name);
    return names;
}

} // namespace

TEST(Manager_ManagerModel, InstanceCreatesOnePersistentRootObject) {
    engine::TestEngine t;
    Manager_ManagerModel* root = Manager_ManagerModel::Instance();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->gameObject()->name, "Manager_ManagerModel");
    EXPECT_TRUE(root->gameObject()->scene()->persistent());
    EXPECT_TRUE(root->initialised());
    EXPECT_EQ(Manager_ManagerModel::Instance(), root);
}

TEST(Manager_ManagerModel, InstanceAdoptsARootAlreadyInTheScene) {
    engine::TestEngine t;
    auto* placed = engine::GameObject::Create("Placed")->AddComponent<Manager_ManagerModel>();
    EXPECT_EQ(Manager_ManagerModel::Instance(), placed);
    EXPECT_TRUE(placed->initialised());
    EXPECT_TRUE(placed->gameObject()->scene()->persistent());
}

// Start is never inside StartModule: it runs at the end of the frame with the Load arguments,
// and BackCall follows with the module already started.
TEST(Manager_ManagerModel, StartRunsAtEndOfFrameThenBackCall) {
    engine::TestEngine t;
    t.Tick();
    ModelBaseState seen = ModelBaseState::Close;
    int backCalls = 0;
    Probe<1>* module = Root().StartModule<Probe<1>>(
        [&](Probe<1>* m) {
            ++backCalls;
            seen = m->State;
            Calls().push_back("BackCall");
        },
        {5});
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->ModuleName, "Probe<1>");
    EXPECT_EQ(module->State, ModelBaseState::LoadEnd);
    EXPECT_EQ(backCalls, 0);
    EXPECT_TRUE(Root().IsKeepModule("Probe<1>"));
    t.Tick();
    EXPECT_EQ(backCalls, 1);
    EXPECT_EQ(seen, ModelBaseState::Start);
    EXPECT_EQ(AnyInt(module->startArgs.at(0)), 5);
    EXPECT_EQ(
        (std::vector<std::string>{"Probe1.Load", "Probe1.LoadEnd", "Probe1.Start", "BackCall"}),
        Calls());
    // Started at the end of the frame, so no Update in it; the next frame updates it.
    EXPECT_EQ(module->updates, 0);
    t.Tick();
    EXPECT_EQ(module->updates, 1);
}

TEST(Manager_ManagerModel, ModuleWaitsForItsAsyncComponent) {
    engine::TestEngine t;
    auto slow = std::make_shared<AsyncComp>();
    auto module = std::make_shared<Probe<1>>();
    module->comps = {slow};
    int backCalls = 0;
    Root().StartModuleObj("Slow", module, [&](ManagerContorBase<>*) { ++backCalls; });
    t.RunFrames(3);
    EXPECT_EQ(module->State, ModelBaseState::Loading);
    EXPECT_EQ(module->updates, 0);
    slow->LoadEnd();
    EXPECT_EQ(module->State, ModelBaseState::LoadEnd);
    EXPECT_EQ(backCalls, 0);
    t.Tick();
    EXPECT_EQ(module->State, ModelBaseState::Start);
    EXPECT_EQ(backCalls, 1);
}

TEST(Manager_ManagerModel, FailingComponentNeverStartsModule) {
    engine::TestEngine t;
    auto module = std::make_shared<Probe<1>>();
    module->comps = {std::make_shared<FailComp>()};
    bool called = false;
    Root().StartModuleObj("Broken", module, [&](ManagerContorBase<>*) { called = true; });
    t.RunFrames(5);
    EXPECT_EQ(module->State, ModelBaseState::Loading);
    EXPECT_EQ(module->updates, 0);
    EXPECT_FALSE(called);
}

TEST(Manager_ManagerModel, SecondStartOfANameIsRefused) {
    engine::TestEngine t;
    auto* first = Root().StartModule<TimerModule>();
    bool called = false;
    EXPECT_EQ(Root().StartModule<TimerModule>([&](TimerModule*) { called = true; }), nullptr);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "This Model Already Load:TimerModule"));

    Root().StartModuleObj("TimerModule", std::make_shared<Quiet>(),
                          [&](ManagerContorBase<>*) { called = true; });
    Root().StartModuleForName("ormek", "TimerModule", [&](ManagerContorBase<>*) { called = true; });
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning) - t.log().Count(engine::LogLevel::Error),
              2u);
    t.RunFrames(2);
    EXPECT_FALSE(called);
    EXPECT_EQ(Root().Modules.at("TimerModule").get(), first);
    EXPECT_EQ(TimerModule::Instance(), first);
}

// Each pass calls the started modules that take part, in registration order.
TEST(Manager_ManagerModel, PassesReachStartedModulesInRegistrationOrder) {
    engine::TestEngine t(0.02);
    Root().StartModule<Probe<2>>();
    Root().StartModule<Quiet>();
    Root().StartModule<Probe<1>>();
    t.Tick();
    Calls().clear();
    t.Tick();
    EXPECT_EQ((std::vector<std::string>{"Probe2.FixedUpdate", "Probe1.FixedUpdate", "Probe2.Update",
                                        "Probe1.Update"}),
              Calls());
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"Probe<2>", "Quiet", "Probe<1>"}));
}

// A module started during a pass joins the table at the next pass, and is updated only once it
// has started.
TEST(Manager_ManagerModel, ModuleStartedInsideAPassJoinsAtTheNextPass) {
    engine::TestEngine t(0.05); // below the fixed step, so some frames have no physics pass
    auto* host = Root().StartModule<Probe<1>>();
    t.Tick();
    Probe<2>* late = nullptr;
    host->onUpdate = [&] {
        if (late) return;
        late = Root().StartModule<Probe<2>>();
        EXPECT_FALSE(Root().IsKeepModule("Probe<2>"));
        EXPECT_EQ(Root().Modules.count("Probe<2>"), 1u);
    };
    t.Tick();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->State, ModelBaseState::Start); // started at the end of that frame
    EXPECT_EQ(late->updates, 0);
    t.Tick();
    EXPECT_TRUE(Root().IsKeepModule("Probe<2>"));
    EXPECT_EQ(late->updates, 1);
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"Probe<1>", "Probe<2>"}));
}

// Removals are applied before additions: closing a name and starting it again inside one pass
// replaces the entry.
TEST(Manager_ManagerModel, CloseAndRestartInOnePassReplacesTheEntry) {
    engine::TestEngine t;
    auto* host = Root().StartModule<Probe<1>>();
    auto first = std::make_shared<Probe<2>>();
    Root().StartModuleObj("Worker", first);
    t.Tick();
    auto second = std::make_shared<Probe<2>>();
    host->onUpdate = [&] {
        host->onUpdate = nullptr;
        Root().CloseModuleForName("Worker");
        Root().StartModuleObj("Worker", second);
    };
    t.Tick();
    EXPECT_EQ(first->State, ModelBaseState::Close);
    EXPECT_EQ(Root().Modules.at("Worker"), second);
    EXPECT_TRUE(Root().IsKeepModule("Worker")); // the old entry until the next pass
    t.Tick();
    EXPECT_EQ(Root().Models().at("Worker"), second);
    EXPECT_EQ(second->updates, 1);
    EXPECT_EQ(first->updates, 0); // closed before its turn in the pass
}

// A module started and closed inside one pass never enters the dispatch table, so the name
// is free again (a script-defined module may be started anew under it).
TEST(Manager_ManagerModel, StartAndCloseInOnePassLeavesNoEntry) {
    engine::TestEngine t;
    auto* host = Root().StartModule<Probe<1>>();
    t.Tick();
    auto brief = std::make_shared<Probe<2>>();
    host->onUpdate = [&] {
        host->onUpdate = nullptr;
        Root().StartModuleObj("Brief", brief);
        Root().CloseModuleForName("Brief");
    };
    t.RunFrames(3);
    EXPECT_FALSE(Root().IsKeepModule("Brief"));
    EXPECT_EQ(Root().Modules.count("Brief"), 0u);
    EXPECT_EQ(TableNames(), std::vector<std::string>{"Probe<1>"});
    EXPECT_EQ(brief->updates, 0);
}

TEST(Manager_ManagerModel, CloseForgetsTheModuleAndWarnsForUnknownNames) {
    engine::TestEngine t;
    auto* module = Root().StartModule<Probe<1>>();
    t.RunFrames(2);
    EXPECT_EQ(module->updates, 1);
    Root().CloseModule<Probe<1>>();
    EXPECT_EQ(module->State, ModelBaseState::Close);
    EXPECT_EQ(Root().Modules.count("Probe<1>"), 0u);
    EXPECT_FALSE(Root().IsKeepModule("Probe<1>"));
    // Closing does not clear the class's instance.
    EXPECT_EQ(Probe<1>::InstanceOrNull(), module);
    t.Tick();
    EXPECT_EQ(module->updates, 1); // none after the close

    Root().CloseModule<Probe<1>>();
    Root().CloseModuleForName("Nothing");
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Warning, "This Model Already Close:Probe<1>"));
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Warning, "This Model Already Close:Nothing"));
    // A new module can take the name.
    EXPECT_NE(Root().StartModule<Probe<1>>(), nullptr);
}

// A module closed after its load ended but before the end of that frame is not started
// there: no Start, no BackCall, and it stays closed.
TEST(Manager_ManagerModel, ModuleClosedBeforeItsStartIsNotStarted) {
    engine::TestEngine t;
    bool called = false;
    auto* module = Root().StartModule<Probe<1>>([&](Probe<1>*) { called = true; });
    ASSERT_EQ(module->State, ModelBaseState::LoadEnd);
    Root().CloseModule<Probe<1>>();
    t.RunFrames(2);
    EXPECT_EQ(module->State, ModelBaseState::Close);
    EXPECT_FALSE(called);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Probe1.Start"), 0);
    EXPECT_EQ(module->updates, 0);
}

TEST(Manager_ManagerModel, StartModuleForNameFindsClassesWithoutRegardToCase) {
    engine::TestEngine t;
    struct Case {
        std::string nameSpace, moduleName;
    };
    for (const Case& c : std::vector<Case>{{"ormek", "timermodule"},
                                           {"", "ORMEKTEST.NamedProbe"},
                                           {"OrmekTest", "namedprobe2"}}) {
        SCOPED_TRACE(c.nameSpace + "." + c.moduleName);
        ManagerContorBase<>* started = nullptr;
        Root().StartModuleForName(c.nameSpace, c.moduleName,
                                  [&](ManagerContorBase<>* m) { started = m; });
        bool known = c.moduleName != "namedprobe2";
        EXPECT_EQ(Root().Modules.count(c.moduleName), known ? 1u : 0u);
        t.Tick();
        EXPECT_EQ(started != nullptr, known);
        if (known) {
            EXPECT_EQ(started->ModuleName, c.moduleName);
        }
    }
    EXPECT_NE(dynamic_cast<TimerModule*>(Root().Modules.at("timermodule").get()), nullptr);
    EXPECT_NE(dynamic_cast<NamedProbe*>(Root().Modules.at("ORMEKTEST.NamedProbe").get()), nullptr);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error,
                                 "StartModelForName  Error 反射为空  OrmekTest.namedprobe2"));
    EXPECT_EQ(t.log().Count(engine::LogLevel::Error), 1u);
}

TEST(Manager_ManagerModel, RegistryKnowsFullDottedNames) {
    EXPECT_TRUE(ModuleRegistry::Has("ormek.TimerModule"));
    EXPECT_TRUE(ModuleRegistry::Has("ORMEK.TIMERMODULE"));
    EXPECT_TRUE(ModuleRegistry::Has("ormektest.NamedProbe"));
    EXPECT_FALSE(ModuleRegistry::Has("TimerModule"));
}

// An exception from a module's update ends the pass; the modules after it miss that pass, and
// what was queued meanwhile is applied at the next one.
TEST(Manager_ManagerModel, ExceptionInUpdateEndsThePassOnly) {
    engine::TestEngine t(0.05);
    auto* thrower = Root().StartModule<Probe<1>>();
    auto* after = Root().StartModule<Probe<2>>();
    t.Tick();
    thrower->onUpdate = [&] {
        thrower->onUpdate = nullptr;
        Root().StartModule<Probe<3>>();
        throw std::runtime_error("boom");
    };
    t.Tick();
    EXPECT_EQ(after->updates, 0);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Exception, "boom"));
    EXPECT_FALSE(Root().IsKeepModule("Probe<3>"));
    t.Tick();
    EXPECT_EQ(after->updates, 1);
    EXPECT_TRUE(Root().IsKeepModule("Probe<3>"));
    // The lock was released: a start outside any pass enters the table at once.
    Root().StartModule<Quiet>();
    EXPECT_TRUE(Root().IsKeepModule("Quiet"));
}

TEST(Manager_ManagerModel, ModulesSurviveSceneLoads) {
    engine::TestEngine t;
    auto* module = Root().StartModule<Probe<1>>();
    t.Tick();
    engine::SceneManager::RegisterScene("next", R"({"name": "next", "objects": []})", "test");
    engine::SceneManager::LoadScene("next");
    t.Tick();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "next");
    int before = module->updates;
    t.Tick();
    EXPECT_EQ(module->updates, before + 1);
}

// A BackCall runs at the end of a frame; a module it starts loads at once and starts at the
// end of the next frame (the way the second start-up phase follows the resource module).
TEST(Manager_ManagerModel, ModuleStartedFromABackCallStartsAtTheEndOfTheNextFrame) {
    engine::TestEngine t;
    Probe<2>* second = nullptr;
    int backCallFrame = 0;
    Root().StartModule<Probe<1>>([&](Probe<1>*) {
        backCallFrame = engine::Time::frameCount();
        second = Root().StartModule<Probe<2>>();
    });
    t.Tick();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(backCallFrame, 1);
    EXPECT_EQ(second->State, ModelBaseState::LoadEnd);
    t.Tick();
    EXPECT_EQ(second->State, ModelBaseState::Start);
    EXPECT_EQ(second->updates, 0);
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"Probe<1>", "Probe<2>"}));
}
