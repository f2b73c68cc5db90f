// The helpers whose events or files a script cannot raise by itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventTrigger.h"
#include "ormek/ui/UGUIEventListener.h"
#include "tests/ormek/Modules/LuaManagerModule/LuaHostFixture.h"

using ormektest::LuaHost;

// The handlers are set from Lua, then raised by calling the listener's callbacks directly, so no
// input or frame is involved. Each handler appends to Calls, which makes both the order and the
// arguments visible in one string.
TEST(LuaHelpTools, SetOnClickKeepsOnlyTheLastHandler) {
    LuaHost h;
    ASSERT_TRUE(h.Start());
    auto* go = engine::GameObject::Create("Clickable");
    h.Run("Go = GameObject.Find('Clickable') Calls = {}");
    h.Run("LuaHelpTools.SetOnClick(Go, function(o, e, raiser, args) Calls[#Calls + 1] = 'first' "
          "end, 1)");
    // Same object as above, this time reached through its transform. It replaces the earlier
    // handler, so 'first' must not turn up in Calls.
    h.Run("LuaHelpTools.SetOnClick(Go.transform, function(o, e, raiser, args)"
          " Calls[#Calls + 1] = 'second:' .. o.gameObject.name .. ':' .. raiser.name .. ':' .. args"
          " .. ':' .. e.pointerId end, 'x')");
    h.Run("LuaHelpTools.SetOnHover(Go, function(o, e, r, state, args) Calls[#Calls + 1] = 'hover:' "
          ".. tostring(state) .. ':' .. args end, 'h')");
    h.Run("LuaHelpTools.SetOnPress(Go, function(o, e, r, state, args) Calls[#Calls + 1] = 'press:' "
          ".. tostring(state) end, 0)");
    h.Run("LuaHelpTools.SetLongPress(Go, function(o, e, r, args) Calls[#Calls + 1] = 'long:' .. "
          "tostring(args) end, 'l')");
    h.Run("LuaHelpTools.SetOnDarg(Go, function(o, e, r, delta, args) Calls[#Calls + 1] = 'drag:' "
          ".. delta.x .. ',' .. delta.y end, 0)");
    h.Run("LuaHelpTools.SetOnDragStart(Go, function() Calls[#Calls + 1] = 'start' end, 0)");
    h.Run("LuaHelpTools.SetOnDragEnd(Go, function() Calls[#Calls + 1] = 'end' end, 0)");
    h.Run("LuaHelpTools.SetOnDoubleClick(Go, function() Calls[#Calls + 1] = 'double' end, 0)");
    auto* l = ormek::UGUIEventListener::Get(go);
    engine::PointerEventData e;
    e.pointerId = 7;
    e.delta = {2, -3};
    // The raiser passes empty arguments. What Lua receives as args is the value given when the
    // handler was set, so this click records "second:Clickable:Clickable:x:7", ending in the
    // pointer id.
    l->onClick(&e, go, {});
    l->onHover(&e, go, true, {});
    l->onPress(&e, go, false, {});
    // The listener's callback carries a state here, but the Lua handler takes no state: its fourth
    // parameter is already the stored 'l'.
    l->onLongPress(&e, go, true, {});
    l->onDrag(&e, go, e.delta, {});
    l->onDragStart(&e, go, {});
    l->onDragEnd(&e, go, {});
    l->onDoubleClick(&e, go, {});
    EXPECT_EQ(h.Eval("table.concat(Calls, ' ')"),
              "second:Clickable:Clickable:x:7 hover:true:h press:false long:l drag:2,-3 start end "
              "double");
}

// The child is found by name below the root object that is passed in.
TEST(LuaHelpTools, AddEventAddsAnEntryToAnExistingTrigger) {
    LuaHost h;
    ASSERT_TRUE(h.Start());
    auto* root = engine::GameObject::Create("Root");
    auto* child = engine::GameObject::Create("Pad", root->transform());
    auto* plain = engine::GameObject::Create("Plain", root->transform());
    auto* trigger = child->AddComponent<engine::EventTrigger>();
    // 'Pad' has a trigger and gains an entry. 'Plain' has none, and none is created for it, so its
    // handler, which would set Seen to -100, is never attached.
    h.Run("Seen = 0 local root = GameObject.Find('Root')"
          " LuaHelpTools.AddEvent(root, 'Pad', " +
          std::to_string(int(engine::EventTriggerType::PointerDown)) +
          ", function(e) Seen = Seen + e.pointerId end)"
          " LuaHelpTools.AddEvent(root, 'Plain', 2, function() Seen = -100 end)");
    ASSERT_EQ(trigger->triggers.size(), 1u);
    EXPECT_EQ(plain->GetComponent<engine::EventTrigger>(), nullptr);
    engine::PointerEventData e;
    e.pointerId = 5;
    // Raising the event by hand runs the Lua handler once: Seen goes from 0 to 5, the pointer id.
    trigger->OnPointerDown(e);
    EXPECT_EQ(h.Eval("Seen"), "5");
}

TEST(LuaHelpTools, UnzipFileRunsAsARoutineWithProgress) {
    namespace fs = std::filesystem;
    LuaHost h;
    ASSERT_TRUE(h.Start());
    // The source files and the output go to separate folders, so finding b.txt in the output
    // proves that it was extracted.
    fs::path dir = fs::path(engine::Application::persistentDataPath()) / "zipsrc";
    fs::create_directories(dir);
    std::ofstream(dir / "a.txt") << "alpha";
    std::ofstream(dir / "b.txt") << "bravo";
    std::string zip = (dir / "x.zip").string();
    // Needs the zip program on the machine. Changing into the folder first stores the entries as
    // plain a.txt and b.txt, without a directory part; -P sets the password that the script must
    // give.
    ASSERT_EQ(std::system(("cd " + dir.string() + " && zip -q -P pw x.zip a.txt b.txt").c_str()),
              0);
    std::string bytes = ormektest::ReadText(zip);
    std::string out = (fs::path(engine::Application::persistentDataPath()) / "unzipped").string();
    // The archive is binary, so each byte is written as a decimal escape: 80 and 75 become \80\75.
    // An escape is followed by a backslash or the closing quote, never by a digit that Lua would
    // read into it.
    std::string lua = "Zip = '";
    for (unsigned char c : bytes)
        lua += "\\" + std::to_string(c);
    // UnzipFile only returns a routine; nothing is extracted until the coroutine module runs it
    // over frames.
    h.Run(lua + "' Reports = {} local r = LuaHelpTools.UnzipFile(Zip, '" + out +
          "', 'pw', function(text, p) Reports[#Reports + 1] = text end)"
          " ormek.Coroutines.Start(r)");
    ASSERT_TRUE(h.t.RunUntil([&] { return fs::exists(fs::path(out) / "b.txt"); }, 2));
    // b.txt can exist before the routine has finished with it, so two more frames pass before
    // contents and reports are checked.
    h.t.RunFrames(2);
    EXPECT_EQ(ormektest::ReadText(fs::path(out) / "a.txt"), "alpha");
    // One report for each file in the archive, the first naming a.txt.
    EXPECT_EQ(h.Eval("#Reports"), "2");
    EXPECT_EQ(h.Eval("Reports[1]"), "正在解压文件:a.txt");
}
