/*
 * Checks a listener component that passes UI events on to callbacks, adds a long press, attaches
 * arguments to callbacks and can let events through for listed objects alone. Most tests call the
 * handlers directly and compare the lines a Recorder collects; one drives the event system with
 * scripted input. The arguments and the list of allowed objects are static and keyed by hierarchy
 * path, so Fixture resets them before each test. Time moves just when a test runs the engine,
 * which decides whether a pending long press fires.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/testing/TestEngine.h"
#include "ormek/ui/UGUIEventListener.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace engine;
using ormek::Args;
using ormek::UGUIEventListener;

namespace {

// Records the callbacks it is given as "<object>.<what>" lines.
struct Recorder {
    std::vector<std::string> lines;
    std::vector<Args> args;

    // The callbacks capture this recorder by pointer, so it has to stay alive for as long as the
    // listener can send events.
    void Watch(UGUIEventListener* l) {
        // Makes callbacks that carry a state, recorded as "+" for true and "-" for false. The
        // label is kept as a bare pointer, which is fine for the string literals passed here.
        auto bools = [this](const char* what) {
            return [this, what](BaseEventData*, GameObject* self, bool state, const Args& a) {
                Add(self, std::string(what) + (state ? "+" : "-"), a);
            };
        };
        auto plain = [this](const char* what) {
            return [this, what](BaseEventData*, GameObject* self, const Args& a) {
                Add(self, what, a);
            };
        };
        l->onClick = plain("click");
        l->onSubmit = plain("submit");
        l->onDragStart = plain("dragStart");
        l->onDragEnd = plain("dragEnd");
        l->onCancel = plain("cancel");
        l->onUpdateSelected = plain("updateSelected");
        l->onInitializePotentialDrag = [this](PointerEventData*, GameObject* self, const Args& a) {
            Add(self, "initDrag", a);
        };
        l->onHover = bools("hover");
        l->onPress = bools("press");
        l->onLongPress = bools("long");
        l->onSelect = bools("select");
        // The amount is cut to a whole number for a readable line: a drag of (7, 0) becomes
        // "drag7". Drags record x and scrolls record y.
        l->onDrag = [this](PointerEventData*, GameObject* self, glm::vec2 d, const Args& a) {
            Add(self, "drag" + std::to_string(int(d.x)), a);
        };
        l->onScroll = [this](PointerEventData*, GameObject* self, glm::vec2 d, const Args& a) {
            Add(self, "scroll" + std::to_string(int(d.y)), a);
        };
        l->onDrop = [this](PointerEventData*, GameObject* self, GameObject* obj, const Args& a) {
            Add(self, "drop:" + obj->name, a);
        };
    }
    // Lines and arguments are stored side by side, but Take empties just the lines, so args keeps
    // growing through a test.
    void Add(GameObject* self, const std::string& what, const Args& a) {
        lines.push_back(self->name + "." + what);
        args.push_back(a);
    }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

using Lines = std::vector<std::string>;

struct Fixture {
    // Declared before the engine so it outlives it: the engine's teardown still delivers the
    // exit events of a pointer that hovers a listener.
    Recorder rec;
    TestEngine t;
    // Runs after the engine member is constructed and clears what an earlier test left in the
    // static state.
    Fixture() { UGUIEventListener::ResetStatics(); }
    UGUIEventListener* Listen(GameObject* go) {
        auto* l = UGUIEventListener::Get(go);
        rec.Watch(l);
        return l;
    }
};

} // namespace

TEST(UGUIEventListener, GetAddsOneListenerAndReturnsItAfterwards) {
    Fixture f;
    auto* go = GameObject::Create("Item");
    UGUIEventListener* first = UGUIEventListener::Get(go);
    ASSERT_NE(first, nullptr);
    // The existing listener is returned with the second argument set as well.
    EXPECT_EQ(UGUIEventListener::Get(go, true), first);
    EXPECT_EQ(go->GetComponents<UGUIEventListener>().size(), 1u);
}

TEST(UGUIEventListener, LongPressNeedsTwoSecondsHeld) {
    Fixture f;
    auto* go = GameObject::Create("Key");
    auto* l = f.Listen(go);
    PointerEventData press;
    press.position = {12, 34};

    l->OnPointerDown(press);
    f.t.RunFor(1.9);
    l->OnPointerUp(press);
    // The release drops the pending long press. The extra second that follows takes the clock past
    // the two second mark, to show that nothing fires late.
    EXPECT_FALSE(l->longPressBean.has_value());
    f.t.RunFor(1.0);
    EXPECT_EQ(f.rec.Take(), (Lines{"Key.press+", "Key.press-"}));

    l->OnPointerDown(press);
    EXPECT_TRUE(l->longPressBean.has_value());
    f.t.RunFor(2.0);
    EXPECT_EQ(f.rec.Take(), (Lines{"Key.press+", "Key.long+"}));
    // Pending state is cleared when the long press fires, so holding for three more seconds does
    // not repeat it. The release still reports its own event.
    EXPECT_FALSE(l->longPressBean.has_value());
    f.t.RunFor(3.0);
    l->OnPointerUp(press);
    EXPECT_EQ(f.rec.Take(), (Lines{"Key.press-"})); // still one long press
}

TEST(UGUIEventListener, ASecondPressWhileOneIsPendingSchedulesNoOther) {
    Fixture f;
    auto* go = GameObject::Create("Key");
    auto* l = f.Listen(go);
    l->SetEventArgs({std::string("first")});
    PointerEventData first, second;
    first.position = {1, 1};
    second.position = {2, 2};
    PointerEventData* seen = nullptr;
    // Replaces the recorder's long press callback to inspect the event and arguments it receives.
    l->onLongPress = [&](BaseEventData* e, GameObject*, bool, const Args& a) {
        seen = dynamic_cast<PointerEventData*>(e);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->position, glm::vec2(1, 1));              // the first press's data
        EXPECT_EQ(std::any_cast<std::string>(a.at(0)), "first"); // args at press time
        f.rec.lines.push_back("long");
    };

    l->OnPointerDown(first);
    f.t.RunFor(1.0);
    l->SetEventArgs({std::string("later")});
    l->OnPointerDown(second);
    // This is 2.05 seconds after the first press but 1.05 after the second, so the long press seen
    // here belongs to the first.
    f.t.RunFor(1.05);
    EXPECT_EQ(f.rec.Take(), (Lines{"Key.press+", "Key.press+", "long"}));
    // Now the second press is 3.05 seconds old, past the time at which a long press of its own
    // would have fired.
    f.t.RunFor(2.0);
    EXPECT_TRUE(f.rec.Take().empty());
}

TEST(UGUIEventListener, ALongPressDiesWithItsObject) {
    Fixture f;
    auto* go = GameObject::Create("Key");
    auto* l = f.Listen(go);
    PointerEventData press;
    l->OnPointerDown(press);
    // The object is destroyed with a long press pending. Running on past two seconds shows that
    // the timer neither fires nor touches the dead object.
    Destroy(go);
    f.t.RunFor(3.0);
    EXPECT_EQ(f.rec.Take(), (Lines{"Key.press+"}));
}

TEST(UGUIEventListener, RealPressesThroughTheEventSystem) {
    Fixture f;
    Screen::SetResolution(1080, 1920);
    uitest::MakeEventSystem();
    auto root = uitest::MakeCameraCanvas("Root");
    Image* box = uitest::MakeBox(root.rect, "Box", {0, 0}, {300, 300});
    f.t.RunFrames(1);
    f.Listen(box->gameObject());
    glm::vec2 at = uitest::ScreenCenter(*box->rectTransform(), root.camera);

    auto& in = Input::Scripted();
    // Scripted input is queued here and played back by the ticks that follow.
    in.Click(at);
    for (int i = 0; i < 10; ++i)
        f.t.Tick();
    Lines clicked = f.rec.Take();
    EXPECT_EQ(clicked,
              (Lines{"Box.hover+", "Box.press+", "Box.initDrag", "Box.press-", "Box.click"}));

    // A hold of 2.2 seconds passes the two second limit, so the long press comes before the
    // release. The click still follows, and hover is not repeated because the pointer never left
    // the box.
    in.Press(at).WaitSeconds(2.2f).Release();
    // The frame limit turns a script that never finishes into a failed check rather than an
    // endless loop.
    for (int i = 0; i < 200 && !in.idle(); ++i)
        f.t.Tick();
    f.t.Tick();
    EXPECT_EQ(f.rec.Take(),
              (Lines{"Box.press+", "Box.initDrag", "Box.long+", "Box.press-", "Box.click"}));
}

TEST(UGUIEventListener, EventsCarryTheirValuesAndSkipMissingData) {
    Fixture f;
    auto* go = GameObject::Create("Item");
    auto* target = GameObject::Create("Target");
    auto* l = f.Listen(go);
    PointerEventData e;
    e.delta = {7, 0};
    e.scrollDelta = {0, -3};

    l->OnDrag(e);
    // A null event makes no callback and no line, and the same goes for scroll and drop below.
    l->OnDrag(nullptr);
    l->OnScroll(e);
    l->OnScroll(nullptr);
    l->OnDrop(e); // nothing under the pointer
    l->OnDrop(nullptr);
    // A drop takes its object from the event's current raycast, so the call reports something once
    // this is set.
    e.pointerCurrentRaycast.gameObject = target;
    l->OnDrop(e);
    l->OnPointerEnter(e);
    l->OnPointerExit(e);
    BaseEventData base;
    l->OnSelect(base);
    l->OnDeselect(base);
    l->OnSubmit(base);
    l->OnCancel(base);
    EXPECT_EQ(f.rec.Take(),
              (Lines{"Item.drag7", "Item.scroll-3", "Item.drop:Target", "Item.hover+",
                     "Item.hover-", "Item.select+", "Item.select-", "Item.submit", "Item.cancel"}));
}

TEST(UGUIEventListener, ObjectsAtTheSamePathShareOneArgumentArray) {
    Fixture f;
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("Item", root->transform());
    auto* b = GameObject::Create("Item", root->transform());
    auto* other = GameObject::Create("Other", root->transform());
    auto* la = f.Listen(a);
    auto* lb = f.Listen(b);
    auto* lo = f.Listen(other);
    EXPECT_TRUE(la->getEventArgs().empty());

    // Both items have the path /Root/Item, so arguments set through one listener are read through
    // the other, while /Root/Other stays empty.
    la->SetEventArgs({7, std::string("seven")});
    ASSERT_EQ(lb->getEventArgs().size(), 2u);
    EXPECT_EQ(std::any_cast<int>(lb->getEventArgs()[0]), 7);
    EXPECT_TRUE(lo->getEventArgs().empty());

    // A new object at the old path sees the stored array.
    Destroy(a);
    Destroy(b);
    // Destruction takes effect at the end of the frame, so the old items have to be gone before a
    // new one takes their path.
    f.t.RunFrames(1);
    auto* c = GameObject::Create("Item", root->transform());
    auto* lc = f.Listen(c);
    EXPECT_EQ(lc->getEventArgs().size(), 2u);

    PointerEventData e;
    lc->OnPointerClick(e);
    // The click is the first callback of this test, so entry 0 holds its arguments.
    ASSERT_EQ(f.rec.args.size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(f.rec.args[0].at(1)), "seven");
}

TEST(UGUIEventListener, TheGateListLetsOnlyListedObjectsThrough) {
    Fixture f;
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("A", root->transform());
    auto* b = GameObject::Create("B", root->transform());
    auto* la = f.Listen(a);
    auto* lb = f.Listen(b);
    PointerEventData e;
    // Taking the lines also empties the recorder, so each call reports its own two clicks.
    auto clickBoth = [&] {
        la->OnPointerClick(e);
        lb->OnPointerClick(e);
        return f.rec.Take();
    };

    EXPECT_FALSE(UGUIEventListener::IsForbid());
    // IsAllowedMe tells whether the object is on the list, not whether its events get through:
    // with an empty list it is false, yet both clicks arrive.
    EXPECT_FALSE(UGUIEventListener::IsAllowedMe(a));
    EXPECT_EQ(clickBoth(), (Lines{"A.click", "B.click"}));

    // The first entry closes the gate for all objects that are not listed.
    UGUIEventListener::AddAllowObj(a->transform());
    EXPECT_TRUE(UGUIEventListener::IsForbid());
    EXPECT_TRUE(UGUIEventListener::IsAllowedMe(a));
    EXPECT_FALSE(UGUIEventListener::IsAllowedMe(b));
    EXPECT_EQ(clickBoth(), (Lines{"A.click"}));

    // A gated object schedules no long press either.
    lb->OnPointerDown(e);
    EXPECT_FALSE(lb->longPressBean.has_value());

    // Setting the list by path replaces it, so A, allowed a moment ago, is now blocked.
    UGUIEventListener::AddAllowEvent({"/Root/B"});
    EXPECT_EQ(clickBoth(), (Lines{"B.click"}));
    UGUIEventListener::AddAllowObj(a->transform());
    // Taking B off leaves A as the sole entry.
    UGUIEventListener::ClearAllowObj(b->transform());
    EXPECT_EQ(clickBoth(), (Lines{"A.click"}));
    UGUIEventListener::ClearAllowObj(b->transform()); // not listed: no change
    EXPECT_EQ(UGUIEventListener::_allowedClicks, (std::vector<std::string>{"/Root/A"}));
    // Emptying the list opens the gate for everyone again, rather than blocking everyone.
    UGUIEventListener::ClearAllowEvent();
    EXPECT_FALSE(UGUIEventListener::IsForbid());
    EXPECT_EQ(clickBoth(), (Lines{"A.click", "B.click"}));
}

TEST(UGUIEventListener, PostCmdMsgReplaysEveryEventKindInOrder) {
    Fixture f;
    Screen::SetResolution(1080, 1920);
    uitest::MakeEventSystem();
    auto* go = GameObject::Create("Menu");
    auto* l = f.Listen(go);
    // The recorder's drop callback reads the dropped object's name. This one ignores its
    // arguments, so a drop sent without an object would show up as a line instead of reading
    // through null.
    l->onDrop = [&](PointerEventData*, GameObject*, GameObject*, const Args&) {
        f.rec.lines.push_back("drop");
    };
    f.t.RunFrames(1);
    l->PostCmdMsg();
    EXPECT_TRUE(f.t.log().Contains("Menu: Menu"));
    // The log lists OnMove too, although the recorder has no callback for it and so no line
    // appears below.
    EXPECT_TRUE(f.t.log().Contains("  OnMove"));
    // Drop has no object under the pointer; the press starts a long press and the release
    // cancels it.
    EXPECT_EQ(f.rec.Take(), (Lines{"Menu.dragStart", "Menu.cancel", "Menu.select-", "Menu.drag0",
                                   "Menu.dragEnd", "Menu.initDrag", "Menu.click", "Menu.press+",
                                   "Menu.hover+", "Menu.hover-", "Menu.press-", "Menu.scroll0",
                                   "Menu.select+", "Menu.submit", "Menu.updateSelected"}));
    EXPECT_FALSE(l->longPressBean.has_value());
}
