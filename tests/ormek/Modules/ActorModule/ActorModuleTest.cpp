// Actors: factories chosen by id / 10000, loaded once per registration whether registered
// before or after the module loads, the unregistered-type error, component life, and the
// attribute notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/ActorModule/ActorBaseAttributeComp.h"
#include "ormek/Modules/ActorModule/ActorDataBase.h"
#include "ormek/Modules/ActorModule/ActorModule.h"
#include "ormek/Modules/ActorModule/ActorModuleFactoryComp.h"
#include "ormek/Modules/ActorModule/AtcorBaseFSMComp.h"

using namespace ormek;

namespace {

// Two sibling classes, so that a factory can deliver an actor that is not of the class the caller
// asked for.
class Soldier : public ActorBase {};
class Archer : public ActorBase {};

// Makes a Soldier (or an Archer, when asked) on a fresh object and records what it is told.
class RecordingFactory : public IActorFactory {
public:
    explicit RecordingFactory(std::vector<std::string>& log, std::string name = "f")
        : log(log), name(std::move(name)) {}
    // Held by reference so that several factories write into one list, which shows the order of
    // calls between them. The list has to outlive every factory made on it.
    std::vector<std::string>& log;
    std::string name;
    bool makeArcher = false;
    void Load(ModelBase* model) override {
        log.push_back(name + ".Load(" + (model ? model->ModuleName : "null") + ")");
    }
    // Calls back before it returns, so the tests can check the delivered actor right after
    // CreateActor without ticking. makeArcher is read on each call.
    void Create(int32_t id, std::function<void(ActorBase*)> callBack) override {
        log.push_back(name + ".Create(" + std::to_string(id) + ")");
        auto* go = engine::GameObject::Create("actor " + std::to_string(id));
        ActorBase* actor = makeArcher ? static_cast<ActorBase*>(go->AddComponent<Archer>())
                                      : go->AddComponent<Soldier>();
        callBack(actor);
    }
};

struct ActorFixture : ::testing::Test {
    engine::TestEngine t;
    std::vector<std::string> log;
    // The tick takes the module out of loading. A test that needs the time before that calls
    // StartModule itself.
    ActorModule* StartActors() {
        auto* m = Manager_ManagerModel::Instance()->StartModule<ActorModule>();
        t.Tick();
        return m;
    }
};

// Records its calls into the shared log.
class Part : public ActorCompBase<Soldier> {
public:
    // Null until a test sets it, and Init, Updata and Destroy use it unchecked, so it must be set
    // before the first of them runs.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void Load(ActorBase* actor, const Args& agr) override {
        ActorCompBase<Soldier>::Load(actor, agr);
        // The argument must be a std::string exactly. A plain literal would be stored as const
        // char* and any_cast would throw, which is why the tests write std::string("a").
        if (!agr.empty()) name = std::any_cast<std::string>(agr[0]);
    }
    void Init() override { log->push_back(name + ".Init"); }
    void Updata(float) override { log->push_back(name + ".Updata"); }
    void Destroy() override { log->push_back(name + ".Destroy"); }
};

} // namespace

TEST_F(ActorFixture, FactoryIsChosenByIdDividedBy10000) {
    auto* actors = StartActors();
    auto f0 = std::make_shared<RecordingFactory>(log, "t0");
    auto f2 = std::make_shared<RecordingFactory>(log, "t2");
    actors->RegisterActor(0, f0);
    actors->RegisterActor(2, f2);
    std::vector<int32_t> delivered;
    auto note = [&](Soldier* s) { delivered.push_back(s ? 1 : 0); };
    // Integer division picks the factory: 9999 / 10000 is 0 and 20001 / 10000 is 2. The full id,
    // not the quotient, reaches Create.
    actors->CreateActor<Soldier>(9999, note);
    actors->CreateActor<Soldier>(20001, note);
    EXPECT_EQ(log, (std::vector<std::string>{"t0.Load(ActorModule)", "t2.Load(ActorModule)",
                                             "t0.Create(9999)", "t2.Create(20001)"}));
    EXPECT_EQ(delivered, (std::vector<int32_t>{1, 1}));
}

TEST_F(ActorFixture, UnregisteredTypeLogsTheTypeAndNeverCallsBack) {
    auto* actors = StartActors();
    bool called = false;
    // 30005 / 10000 is 3, the number at the end of the logged error.
    actors->CreateActor<Soldier>(30005, [&](Soldier*) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "角色工厂没有注册 = 3"));
}

TEST_F(ActorFixture, ActorOfAnotherClassReachesTheCallbackAsNothing) {
    auto* actors = StartActors();
    auto f = std::make_shared<RecordingFactory>(log);
    f->makeArcher = true;
    actors->RegisterActor(1, f);
    int calls = 0;
    // Starts as a non-null dummy, so a null afterwards proves that the callback wrote it. The
    // dummy is only compared, not dereferenced.
    Soldier* got = reinterpret_cast<Soldier*>(1);
    actors->CreateActor<Soldier>(10003, [&](Soldier* s) {
        ++calls;
        got = s;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
    actors->CreateActor<Soldier, int>(10004, 42, {}); // an empty callback is not called
}

TEST_F(ActorFixture, DataIsHandedThroughToTheCallback) {
    auto* actors = StartActors();
    actors->RegisterActor(1, std::make_shared<RecordingFactory>(log));
    std::string seen;
    // The data type is named explicitly, so the literal becomes a std::string before it travels to
    // the callback.
    actors->CreateActor<Soldier, std::string>(10001, "blue team", [&](Soldier* s, std::string d) {
        if (s) seen = d;
    });
    EXPECT_EQ(seen, "blue team");
}

TEST_F(ActorFixture, FactoriesLoadOnceWhetherRegisteredBeforeOrAfterTheModuleLoads) {
    // There is no tick yet, so the module is still loading when the first factory is registered.
    auto* actors = Manager_ManagerModel::Instance()->StartModule<ActorModule>();
    // Registered in the frame the module is loading: loaded at once, and not again when the
    // module starts.
    actors->RegisterActor(1, std::make_shared<RecordingFactory>(log, "early"));
    t.Tick();
    EXPECT_EQ(actors->State, ModelBaseState::Start);
    actors->RegisterActor(2, std::make_shared<RecordingFactory>(log, "late"));
    EXPECT_EQ(log, (std::vector<std::string>{"early.Load(ActorModule)", "late.Load(ActorModule)"}));

    // A second factory for a type replaces the first, which is not told.
    actors->RegisterActor(2, std::make_shared<RecordingFactory>(log, "again"));
    // Drops the Load entries, so that what follows shows only which factory Create reaches.
    log.clear();
    actors->CreateActor<Soldier>(20000, {});
    EXPECT_EQ(log, (std::vector<std::string>{"again.Create(20000)"}));
    // Types 1 and 2 give two entries; the replacement took over the slot of type 2 and added none.
    EXPECT_EQ(actors->FactoryComp->ActorModelFactorys.size(), 2u);
}

TEST_F(ActorFixture, FactoryRegisteredBeforeLoadIsLoadedByTheComponentsLoad) {
    ActorModuleFactoryComp comp;
    // The component has no module yet, so registering only stores the factory and its Load waits
    // for the component's own. Type 1 is registered before type 0 to show that loading follows the
    // order of registration, not of the type numbers.
    comp.RegisterActor(1, std::make_shared<RecordingFactory>(log, "a"));
    comp.RegisterActor(0, std::make_shared<RecordingFactory>(log, "b"));
    EXPECT_TRUE(log.empty());
    ActorModule module;
    module.ModuleName = "ActorModule";
    comp.Load(&module, {});
    EXPECT_EQ(log, (std::vector<std::string>{"a.Load(ActorModule)", "b.Load(ActorModule)"}));
    EXPECT_EQ(comp.State, ModelCompBaseState::LoadEnd);
}

TEST_F(ActorFixture, ComponentsLoadInitUpdateAndDestroyInListOrder) {
    auto* go = engine::GameObject::Create("soldier");
    auto* actor = go->AddComponent<Soldier>();
    auto config = std::make_shared<ActorDataBase>();
    config->Id = 10001;
    config->ActorName = "Ana";
    actor->Load(config);
    auto a = actor->AddComp<Part>({std::string("a")});
    auto b = actor->AddComp<Part>({std::string("b")});
    // Set after AddComp, which calls only Load here; Init waits for the actor's own Init below.
    a->log = b->log = &log;
    EXPECT_EQ(a->Actor.get(), actor);
    // The typed component and its untyped base each offer an Actor, and both must refer to the
    // same object.
    EXPECT_EQ(static_cast<ActorCompBase<>*>(a.get())->Actor.get(), actor);
    actor->Init();
    t.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a.Init", "b.Init", "a.Updata", "b.Updata"}));
    EXPECT_EQ(actor->Config->ActorName, "Ana");

    log.clear();
    // Removal destroys the component and takes it out of the updates: the next tick reaches only
    // b.
    actor->RemoveComp(a);
    t.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a.Destroy", "b.Updata"}));

    log.clear();
    // The remaining component is destroyed inside this call, before any tick. The actor itself is
    // checked for only after the next one, so its pointer should not be used from there on.
    actor->Destroy();
    EXPECT_EQ(log, (std::vector<std::string>{"b.Destroy"}));
    t.Tick();
    EXPECT_EQ(go->GetComponent<Soldier>(), nullptr); // the actor left, the object stays
    EXPECT_EQ(go->name, "soldier");
}

TEST_F(ActorFixture, ComponentRemovedByAnEarlierOneInTheSameUpdateIsNotUpdated) {
    // Init is not called in this test, so the log can hold nothing from it.
    auto* actor = (engine::GameObject::Create("s"))->AddComponent<Soldier>();
    auto second = std::make_shared<Part>();
    struct Remover : ActorCompBase<> {
        std::function<void()> onUpdate;
        void Updata(float) override { onUpdate(); }
    };
    auto first = actor->AddComp<Remover>();
    second = actor->AddComp<Part>({std::string("second")});
    second->log = &log;
    // The remover was added first and so updates first. It takes the second component out while
    // the actor is still going through its list, and the log must then show the Destroy without an
    // Updata after it.
    first->onUpdate = [&] { actor->RemoveComp(second); };
    t.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"second.Destroy"}));
}

TEST_F(ActorFixture, BaseAttributeNotifiesEveryListenerAndKeepsNothing) {
    auto* actor = (engine::GameObject::Create("s"))->AddComponent<Soldier>();
    auto attributes = actor->AddComp<ActorBaseAttributeComp<Soldier>>();
    EXPECT_EQ(attributes->Actor.get(), actor);
    std::vector<int> seen;
    ActorAttributeChanage first([&](uint8_t type) { seen.push_back(type); });
    // Adds 100 so the log tells the two listeners apart: type 3 arrives as 3 and as 103.
    ActorAttributeChanage second([&](uint8_t type) { seen.push_back(100 + type); });
    attributes->RegisterChanageEvent(first);
    attributes->RegisterChanageEvent(second);
    attributes->SetAttribute(3, 12.5f);
    EXPECT_EQ(seen, (std::vector<int>{3, 103}));
    // Setting only notifies. The value 12.5 is not stored, so reading it back gives nothing.
    EXPECT_FALSE(attributes->GetAttribute(3).has_value());
    attributes->UnRegisterChanageEvent(first);
    attributes->SetAttribute(4, 1);
    EXPECT_EQ(seen, (std::vector<int>{3, 103, 104}));
}

namespace {
enum class Move { Spot, Lose };
enum class Mood { Calm, Angry };
// Logs each hook under the state's name, so one list shows the order across both states.
struct MoodState : FSMBaseState<Soldier, Move, Mood> {
    std::vector<std::string>* log;
    std::string name;
    MoodState(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void OnEntry(const Args&) override { log->push_back(name + ".Entry"); }
    void OnExit() override { log->push_back(name + ".Exit"); }
    void OnExecute(float) override { log->push_back(name + ".Execute"); }
};
} // namespace

TEST_F(ActorFixture, StateMachineFollowsTheCurrentStatesTransitions) {
    auto* actor = (engine::GameObject::Create("s"))->AddComponent<Soldier>();
    auto fsm = actor->AddComp<AtcorBaseFSMComp<Soldier, Move, Mood>>();
    auto calm = std::make_shared<MoodState>(&log, "calm");
    auto angry = std::make_shared<MoodState>(&log, "angry");
    calm->AddTransition(Move::Spot, Mood::Angry);
    angry->AddTransition(Move::Lose, Mood::Calm);
    fsm->AddFSMSate(Mood::Calm, calm);
    fsm->AddFSMSate(Mood::Angry, angry);
    // Adding a state to the machine is what gives it its actor; nothing here sets it by hand.
    EXPECT_EQ(calm->Actor.get(), actor);
    ASSERT_TRUE(fsm->SetDefaultState(Mood::Calm));
    // A refused transition runs no hook, so the log below goes from calm.Entry straight to the
    // calm.Exit caused by Spot. Execute belongs to the tick and reaches only the state that is
    // current by then, angry.
    EXPECT_FALSE(fsm->TransitionFSMState(Move::Lose)); // calm knows no "lose"
    EXPECT_TRUE(fsm->TransitionFSMState(Move::Spot));
    t.Tick();
    EXPECT_EQ(
        log, (std::vector<std::string>{"calm.Entry", "calm.Exit", "angry.Entry", "angry.Execute"}));
    EXPECT_EQ(fsm->mCurrentStateID, Mood::Angry);
    // The transition from angry to Calm is still registered, but its target is gone. The machine
    // must refuse before leaving angry, or it would end up without a valid state.
    fsm->RemoveFSMSate(Mood::Calm);
    EXPECT_FALSE(fsm->TransitionFSMState(Move::Lose)); // leads to a state no longer there
    EXPECT_EQ(fsm->mCurrentStateID, Mood::Angry);
}

TEST(ActorTable, ReadsRowsFromTheXmlTableForm) {
    ActorTableDataBase<ActorDataBase> table;
    // The first row names the fields and the second is a caption row. The value lands in ActorName
    // although the caption says Name, so the columns are matched by the first row.
    ASSERT_TRUE(table.ReadXml(R"(<Root><Row><Cell>Id</Cell><Cell>ActorName</Cell></Row>
        <Row><Cell>Id</Cell><Cell>Name</Cell></Row>
        <Row><Cell>10001</Cell><Cell>Ana</Cell></Row>
        <Row><Cell>20001</Cell><Cell>Bo</Cell></Row></Root>)"));
    ASSERT_NE(table.GetData(20001), nullptr);
    EXPECT_EQ(table.GetData(20001)->ActorName, "Bo");
}
