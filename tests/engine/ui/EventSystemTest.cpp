/*
 * Feeds scripted mouse, touch, wheel and key input through the event system and checks which
 * objects are told, and in what order. Recording components append "object.event" strings to one
 * shared log. A test queues input, runs frames until the script is used up, then takes the log,
 * which also empties it for the next step. Expected lists therefore hold only what happened since
 * the previous take. The ExecuteEvents test skips the input and calls the dispatcher directly, and
 * the EventTrigger test counts callbacks instead of reading the log.
 */
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/EventTrigger.h"

using namespace engine;
using namespace uitest;

namespace {

// The static lives as long as the process, so entries left by one test would show up in the next.
// Stage's constructor and Take empty it; a test without a Stage has to clear it itself.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Records pointer presses and clicks only (no drag handler, so a press never turns into a drag).
struct Presses : Behaviour, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
    void OnPointerDown(PointerEventData&) override {
        Log().push_back(gameObject()->name + ".down");
    }
    void OnPointerUp(PointerEventData&) override { Log().push_back(gameObject()->name + ".up"); }
    // The click count is part of the entry, so a double click reads click1, then click2.
    void OnPointerClick(PointerEventData& e) override {
        Log().push_back(gameObject()->name + ".click" + std::to_string(e.clickCount));
    }
};

// Records every kind it gets.
struct Everything : Behaviour,
                    IPointerEnterHandler,
                    IPointerExitHandler,
                    IPointerDownHandler,
                    IPointerUpHandler,
                    IPointerClickHandler,
                    IInitializePotentialDragHandler,
                    IBeginDragHandler,
                    IDragHandler,
                    IEndDragHandler,
                    IDropHandler,
                    IScrollHandler,
                    IUpdateSelectedHandler,
                    ISelectHandler,
                    IDeselectHandler,
                    IMoveHandler,
                    ISubmitHandler,
                    ICancelHandler {
    // How many of these entries appear depends on how many frames run, which would make exact
    // lists fragile. They are logged only on request.
    bool logUpdates = false;
    void L(const char* what) { Log().push_back(gameObject()->name + "." + what); }
    void OnPointerEnter(PointerEventData&) override { L("enter"); }
    void OnPointerExit(PointerEventData&) override { L("exit"); }
    void OnPointerDown(PointerEventData&) override { L("down"); }
    void OnPointerUp(PointerEventData&) override { L("up"); }
    void OnPointerClick(PointerEventData&) override { L("click"); }
    void OnInitializePotentialDrag(PointerEventData&) override { L("init"); }
    void OnBeginDrag(PointerEventData&) override { L("begin"); }
    void OnDrag(PointerEventData&) override { L("drag"); }
    void OnEndDrag(PointerEventData&) override { L("end"); }
    // Writes two entries, the receiver and then the dragged object. The "?" stands in when the
    // event carries no dragged object, as when the drop is executed directly.
    void OnDrop(PointerEventData& e) override {
        L("drop");
        Log().push_back("dropped:" + (e.pointerDrag ? e.pointerDrag->name : std::string("?")));
    }
    void OnScroll(PointerEventData& e) override { L(e.scrollDelta.y > 0 ? "scroll+" : "scroll-"); }
    void OnUpdateSelected(BaseEventData&) override {
        if (logUpdates) L("update");
    }
    void OnSelect(BaseEventData&) override { L("select"); }
    void OnDeselect(BaseEventData&) override { L("deselect"); }
    void OnMove(AxisEventData& e) override {
        L(e.moveDir == MoveDirection::Left ? "move-left" : "move");
    }
    void OnSubmit(BaseEventData&) override { L("submit"); }
    void OnCancel(BaseEventData&) override { L("cancel"); }
};

// Copies the log before clearing it, so the caller keeps its entries while the next step starts
// from nothing.
std::vector<std::string> Take() {
    auto out = Log();
    Log().clear();
    return out;
}

// The engine is declared before the canvas because members are built in declaration order, and the
// canvas needs a running engine. The comma expression then fixes the rest: resolution first, event
// system next, canvas last.
struct Stage {
    TestEngine t;
    CameraCanvas root;
    Stage()
        : root((Screen::SetResolution(1080, 1920), MakeEventSystem(), MakeCameraCanvas("Root"))) {
        // Cleared last, so anything logged while the scene was set up is dropped too.
        Log().clear();
    }
    // Centre of the canvas is pixel (540, 960); boxes are placed relative to it.
    static glm::vec2 At(float x, float y) { return {540 + x, 960 + y}; }
    ScriptedInput& in() { return Input::Scripted(); }
    // The cap of 200 frames turns a script that never goes idle into a failed expectation instead
    // of a hang. The extra frame at the end lets the effects of the last input settle, and it runs
    // even when nothing was queued.
    void Run() {
        for (int i = 0; i < 200 && !in().idle(); ++i)
            t.Tick();
        t.Tick();
    }
};

} // namespace

TEST(EventSystem, ClickOnlyWhenPressAndReleaseHitTheSameObject) {
    Stage s;
    MakeBox(s.root.rect, "A", {-200, 0}, {200, 200})->gameObject()->AddComponent<Presses>();
    MakeBox(s.root.rect, "B", {200, 0}, {200, 200})->gameObject()->AddComponent<Presses>();
    s.in().Click(Stage::At(-200, 0));
    s.Run();
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.down", "A.up", "A.click1"}));
    // Pressed on A, released on B: A's press ends, nobody is clicked.
    s.in().Press(Stage::At(-200, 0)).MoveTo(Stage::At(200, 0)).Release();
    s.Run();
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.down", "A.up"}));
    // Pressed on empty space, released on B: nothing.
    s.in().Press(Stage::At(0, 400)).MoveTo(Stage::At(200, 0)).Release();
    s.Run();
    EXPECT_TRUE(Take().empty());
    // Two quick clicks count up.
    s.in().Click(Stage::At(200, 0)).Click(Stage::At(200, 0));
    s.Run();
    // The count starts at 1 even though A was clicked earlier in this test.
    EXPECT_EQ(Take(), (std::vector<std::string>{"B.down", "B.up", "B.click1", "B.down", "B.up",
                                                "B.click2"}));
}

// Label covers the middle of Parent and has no handlers, so the pointer hits Label while the log
// must name Parent, once per event.
TEST(EventSystem, PressOnAChildGoesToTheNearestHandlerAbove) {
    Stage s;
    auto* parent = MakeBox(s.root.rect, "Parent", {0, 0}, {400, 400});
    parent->gameObject()->AddComponent<Presses>();
    MakeBox(parent->transform(), "Label", {0, 0}, {100, 50});
    s.in().Click(Stage::At(0, 0));
    s.Run();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Parent.down", "Parent.up", "Parent.click1"}));
}

TEST(EventSystem, DragStartsOnlyPastTheThreshold) {
    Stage s;
    auto* es = EventSystem::current();
    // The distances below (8, 9 and 12 px) are chosen around this value, so a changed default
    // stops the test here instead of failing later with a puzzling list.
    ASSERT_EQ(es->pixelDragThreshold, 10);
    MakeBox(s.root.rect, "Item", {0, 0}, {200, 200})->gameObject()->AddComponent<Everything>();
    MakeBox(s.root.rect, "Slot", {0, 400}, {200, 200})->gameObject()->AddComponent<Everything>();
    s.t.Tick();
    Take();
    // Moving 8 px is not a drag: the press ends as a click.
    s.in().Press(Stage::At(0, 0)).MoveTo(Stage::At(8, 0)).Release();
    s.Run();
    // The init event belongs to the press, so it arrives even though no drag follows.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Item.enter", "Item.down", "Item.init", "Item.up",
                                                "Item.click"}));
    // Past 10 px it begins; moving on drags; releasing over the slot drops there.
    s.in()
        .Press(Stage::At(0, 0))
        .MoveTo(Stage::At(0, 9))
        .MoveTo(Stage::At(0, 12))
        .MoveTo(Stage::At(0, 400))
        .Release();
    s.Run();
    // The move to 9 px logs nothing; the one to 12 px logs begin and drag together. There is no
    // second enter because the pointer never left Item after the first gesture. On release, up
    // still goes to Item, the slot gets its drop before Item's drag ends, and no click follows.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Item.down", "Item.init", "Item.begin", "Item.drag",
                                                "Item.exit", "Slot.enter", "Item.drag", "Item.up",
                                                "Slot.drop", "dropped:Item", "Item.end"}));
}

TEST(EventSystem, EnterAndExitFollowThePointerThroughTheHierarchy) {
    Stage s;
    auto* outer = MakeBox(s.root.rect, "Outer", {0, 0}, {400, 400});
    outer->gameObject()->AddComponent<Everything>();
    MakeBox(outer->transform(), "Inner", {0, 0}, {100, 100})
        ->gameObject()
        ->AddComponent<Everything>();
    s.in()
        .MoveTo(Stage::At(150, 0))
        .MoveTo(Stage::At(0, 0))
        .MoveTo(Stage::At(150, 0))
        .MoveTo(Stage::At(500, 0));
    s.Run();
    // Inner reaches 50 px from the centre and Outer 200 px, so x = 150 is over Outer alone. Going
    // into the child must not log an exit from Outer, since the pointer is still within its
    // hierarchy.
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"Outer.enter", "Inner.enter", "Inner.exit", "Outer.exit"}));
    EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject());
}

TEST(EventSystem, ScrollSelectionAndKeysReachTheirObjects) {
    Stage s;
    auto* list = MakeBox(s.root.rect, "List", {0, 0}, {400, 400});
    auto* e = list->gameObject()->AddComponent<Everything>();
    // Row has no handlers, so the wheel event has to climb to List.
    MakeBox(list->transform(), "Row", {0, 0}, {100, 100});
    s.in().Scroll(Stage::At(0, 0), {0, 2});
    s.Run();
    auto log = Take();
    // The pointer's arrival is logged as well, so the entry is searched for instead of comparing
    // the whole list.
    EXPECT_NE(std::find(log.begin(), log.end(), "List.scroll+"), log.end());

    auto* es = EventSystem::current();
    es->SetSelectedGameObject(list->gameObject());
    e->logUpdates = true;
    s.t.Tick();
    s.in().Key(KeyCode::LeftArrow).Key(KeyCode::Return).Key(KeyCode::Escape);
    s.Run();
    log = Take();
    // Update entries vary in number with the frames run; without them the order of the others can
    // be compared exactly.
    std::erase(log, "List.update");
    EXPECT_EQ(log, (std::vector<std::string>{"List.select", "List.move-left", "List.submit",
                                             "List.cancel"}));
    e->logUpdates = false;
    // Pressing empty space clears the selection.
    s.in().Click(Stage::At(-500, 800));
    s.Run();
    // The pointer has rested on List since the scroll, so moving away also logs an exit, after the
    // deselect.
    EXPECT_EQ(Take(), (std::vector<std::string>{"List.deselect", "List.exit"}));
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
}

TEST(EventSystem, TouchesTapAndDragLikeTheMouse) {
    Stage s;
    MakeBox(s.root.rect, "Item", {0, 0}, {200, 200})->gameObject()->AddComponent<Everything>();
    s.in().Tap(Stage::At(0, 0));
    s.Run();
    // Unlike a mouse, a lifted finger no longer hovers, so an exit follows the click.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Item.enter", "Item.down", "Item.init", "Item.up",
                                                "Item.click", "Item.exit"}));
    s.in().TouchDrag(Stage::At(0, 0), Stage::At(0, 300), 0.1f, 2);
    s.Run();
    auto log = Take();
    ASSERT_GE(log.size(), 6u);
    // Enter, down and init fill places 0 to 2. The number of drag entries depends on the frames,
    // so only the first entry after them and the last one are fixed.
    EXPECT_EQ(log[3], "Item.begin");
    EXPECT_EQ(log.back(), "Item.end");
}

TEST(ExecuteEvents, ReplaysAnyKindOnAnObject) {
    TestEngine t;
    MakeEventSystem();
    auto* go = GameObject::Create("Target");
    // Without this flag the update-selected kind would log nothing and the count below would be
    // one short.
    go->AddComponent<Everything>()->logUpdates = true;
    Log().clear();
    BaseEventData plain(EventSystem::current());
    PointerEventData pointer(EventSystem::current());
    for (int k = 0; k < kEventKindCount; ++k) {
        EXPECT_TRUE(ExecuteEvents::CanHandle(go, EventKind(k))) << EventKindName(EventKind(k));
        // Even kinds get pointer data and odd ones plain data, whatever their handler takes. Move
        // gets axis data from neither, so Execute has to bridge the mismatch and still report
        // success.
        EXPECT_TRUE(ExecuteEvents::Execute(go, k % 2 ? plain : pointer, EventKind(k)));
    }
    EXPECT_EQ(Log().size(), size_t(kEventKindCount) + 1); // drop also logs what was dropped
    // An object without handlers, or with disabled ones, takes nothing.
    auto* other = GameObject::Create("Plain");
    EXPECT_FALSE(ExecuteEvents::Execute(other, plain, EventKind::PointerClick));
    go->GetComponent<Everything>()->SetEnabled(false);
    EXPECT_FALSE(ExecuteEvents::CanHandle(go, EventKind::Submit));
    // A handler on a parent answers for its children through the hierarchy.
    go->GetComponent<Everything>()->SetEnabled(true);
    auto* child = GameObject::Create("Child", go->transform());
    EXPECT_EQ(ExecuteEvents::GetEventHandler(child, EventKind::Submit), go);
    // The result is the object that handled the event, not the child where the search began.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(child, plain, EventKind::Submit), go);
}

TEST(EventTrigger, EntriesRunForTheirKind) {
    Stage s;
    auto* box = MakeBox(s.root.rect, "Box", {0, 0}, {200, 200});
    auto* trigger = box->gameObject()->AddComponent<EventTrigger>();
    int downs = 0, clicks = 0;
    trigger->GetOrAdd(EventTriggerType::PointerDown).callback.AddListener([&](BaseEventData& e) {
        ++downs;
        // Callbacks are declared with the base type, so the cast checks that the real pointer data
        // arrives behind it.
        EXPECT_NE(dynamic_cast<PointerEventData*>(&e), nullptr);
    });
    trigger->GetOrAdd(EventTriggerType::PointerClick).callback.AddListener([&](BaseEventData&) {
        ++clicks;
    });
    s.in().Click(Stage::At(0, 0)).Click(Stage::At(0, 0));
    s.Run();
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(clicks, 2);
}

TEST(EventSystem, AThrowingHandlerIsLoggedAndOthersStillRun) {
    Stage s;
    struct Thrower : Behaviour, IPointerClickHandler {
        void OnPointerClick(PointerEventData&) override { throw std::runtime_error("boom"); }
    };
    auto* box = MakeBox(s.root.rect, "Box", {0, 0}, {200, 200});
    // Both handlers sit on one object, so the exception is thrown in the middle of delivering a
    // single click.
    box->gameObject()->AddComponent<Thrower>();
    box->gameObject()->AddComponent<Presses>();
    s.in().Click(Stage::At(0, 0));
    s.Run();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Box.down", "Box.up", "Box.click1"}));
    // The logged text names the event kind, the object and the exception's own message.
    EXPECT_TRUE(s.t.log().Contains(LogLevel::Exception, "PointerClick handler of Box: boom"));
}
