// The game's view templates as the build packs them: each reads, and holds every control at
// the path its view component binds, with the kind of widget the component expects.
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ormek/ui/GameObjectExtend.h"
#include "tests/ormek/ResourceStage.h"

using ormek::GameObjectExtend;

namespace {

// Builds a view template from the packed bundles and looks up a list of paths in it, where Kind
// picks the component type each path must yield. Every test follows the same order: a TestEngine
// first, then Place to instantiate the view, ExpectNoComplaints to read what building it logged,
// and ExpectControls for the paths. Views whose root animates panels end with ExpectPanelLayers.
// Failures inside the helpers are mostly non-fatal, so one run reports all the missing controls of
// a view rather than just the first.
enum class Kind { Button, Text, Image, Input, Slider, Toggle, Animator, Object };

struct Control {
    // Not owned: the characters must live until ExpectControls has returned. Literals, the strings
    // kept by Numbered and temporaries built within the call itself all satisfy this.
    const char* path;
    Kind kind;
};

// Returns the root of the instantiated view, or nullptr when the prefab bundle or the named prefab
// can't be loaded; the cause is then already recorded as a test failure.
engine::GameObject* Place(const std::string& view) {
    std::string error;
    // The templates' frames are sprites of the picture bundle, which loads first.
    auto pictures = engine::AssetBundle::LoadFromMemory(
        ormektest::Slurp(std::string(TUOLUO_BINARY_DIR) + "/resbuild/tuoluomodule/image.zyph"),
        "tuoluomodule/image.zyph", &error);
    // Non-fatal, so a missing picture bundle still lets the prefab be tried and its own errors
    // show; the unload below checks the pointer for this reason.
    EXPECT_TRUE(pictures) << error;
    auto bundle = engine::AssetBundle::LoadFromMemory(
        ormektest::Slurp(std::string(TUOLUO_BINARY_DIR) + "/resbuild/tuoluomodule/prefab.zyph"),
        "tuoluomodule/prefab.zyph", &error);
    EXPECT_TRUE(bundle) << error;
    if (!bundle) return nullptr;
    auto prefab = bundle->LoadAsset<engine::Prefab>(view);
    EXPECT_TRUE(prefab) << view;
    auto* go = prefab ? engine::Instantiate(*prefab) : nullptr;
    // Unloading waits until Instantiate has run, since the prefab comes from this bundle and its
    // frames from the picture bundle, which goes last.
    bundle->Unload(true);
    if (pictures) pictures->Unload(true);
    return go;
}

// Checks every entry even after one fails. A path may appear twice with different kinds when one
// object must carry both components, as nation_butt does with Button and Image.
void ExpectControls(engine::GameObject* view, const std::vector<Control>& controls) {
    // A fatal assertion leaves only this function; the calling test carries on with its next
    // statement.
    ASSERT_TRUE(view);
    for (const Control& c : controls) {
        // Adds the path to any failure message below, which would otherwise say only that found
        // was false.
        SCOPED_TRACE(c.path);
        // Stays false when the lookup gives a null pointer, and also for a Kind without a case
        // below, so a newly added kind fails until it is handled.
        bool found = false;
        switch (c.kind) {
        case Kind::Button:
            found = GameObjectExtend::OnSubmit<engine::Button>(view, c.path);
            break;
        case Kind::Text:
            found = GameObjectExtend::OnSubmit<engine::Text>(view, c.path);
            break;
        case Kind::Image:
            found = GameObjectExtend::OnSubmit<engine::Image>(view, c.path);
            break;
        case Kind::Input:
            found = GameObjectExtend::OnSubmit<engine::InputField>(view, c.path);
            break;
        case Kind::Slider:
            found = GameObjectExtend::OnSubmit<engine::Slider>(view, c.path);
            break;
        case Kind::Toggle:
            found = GameObjectExtend::OnSubmit<engine::Toggle>(view, c.path);
            break;
        case Kind::Animator:
            found = GameObjectExtend::OnSubmit<engine::Animator>(view, c.path);
            break;
        case Kind::Object:
            // Asks for the Transform instead of a widget, so this kind tests that the path exists
            // and not what is drawn there.
            found = GameObjectExtend::OnSubmit<engine::Transform>(view, c.path);
            break;
        }
        EXPECT_TRUE(found);
    }
}

// Nothing in the template was refused (its texts complain only that no language runs here).
void ExpectNoComplaints(engine::TestEngine& t) {
    // Call this right after Place, while the log holds the messages from loading and instantiating
    // the view.
    for (auto& e : t.log().Entries())
        if (e.level >= engine::LogLevel::Warning)
            EXPECT_NE(e.text.find("LanguageModule"), std::string::npos) << e.text;
}

// The panels a view animates in and out: one animator layer each, played by a parameter.
void ExpectPanelLayers(engine::GameObject* view, const std::vector<std::string>& panels) {
    // Taken from the view's root object itself, not from a child path.
    auto* animator = view->GetComponent<engine::Animator>();
    ASSERT_TRUE(animator);
    for (auto& p : panels) {
        SCOPED_TRACE(p);
        // State and parameter names derive from the panel's name: "butts" needs a state "butts"
        // and a parameter "butts_dir".
        EXPECT_TRUE(animator->HasState(p));
        EXPECT_TRUE(animator->HasParameter(p + "_dir"));
    }
}

// Makes zero-based paths: prefix "select_head_view/head_" with count 9 gives head_0 to head_8. Use
// up each list before calling again, because growing keep can move its strings, and a pointer into
// a short string does not survive that. The callers here pass the result straight to
// ExpectControls.
std::vector<Control> Numbered(const std::string& prefix, int count, Kind kind) {
    static std::vector<std::string> keep; // the paths outlive the returned list
    std::vector<Control> out;
    keep.reserve(keep.size() + size_t(count));
    for (int i = 0; i < count; ++i) {
        keep.push_back(prefix + std::to_string(i));
        // The path stays null until all strings are in place; the second loop fills it in.
        out.push_back({nullptr, kind});
    }
    // This call's strings are the last count entries of keep. With 100 nations kept earlier and 9
    // heads added, size is 109, so head_0 is read from index 109 - 9 + 0 = 100.
    for (int i = 0; i < count; ++i)
        out[size_t(i)].path = keep[keep.size() - size_t(count) + size_t(i)].c_str();
    return out;
}

} // namespace

TEST(TuoluoViewTemplates, HomeViewHoldsEveryBoundControl) {
    engine::TestEngine t;
    auto* view = Place("HomeView");
    ExpectNoComplaints(t);
    ExpectControls(view, {{"UserCoin/Text", Kind::Text},
                          {"UserInfo", Kind::Button},
                          {"UserInfo/Text", Kind::Text},
                          {"UserInfo/hbg/RawImage", Kind::Image},
                          {"UserInfo/Level", Kind::Text},
                          {"UserInfo/Lv", Kind::Text},
                          {"UserInfo/Exp/progress", Kind::Image},
                          {"UserInfo/flag", Kind::Image},
                          {"LeftButt", Kind::Button},
                          {"RightButt", Kind::Button},
                          {"Play", Kind::Button},
                          {"Buy", Kind::Button},
                          {"Adv", Kind::Button},
                          {"TimeBomb", Kind::Button},
                          {"TimeBomb/value", Kind::Text},
                          {"GetCoin", Kind::Button},
                          {"Ranking", Kind::Button},
                          {"TuoLuoInfo", Kind::Animator},
                          {"TuoLuoInfo/Name", Kind::Text},
                          {"TuoLuoInfo/StarProgram", Kind::Image},
                          {"TuoLuoInfo/Attack/progress", Kind::Image},
                          {"TuoLuoInfo/Defense/progress", Kind::Image},
                          {"TuoLuoInfo/Speed/progress", Kind::Image},
                          {"TuoLuoInfo/Crit/progress", Kind::Image},
                          {"TuoLuoInfo/Des", Kind::Text},
                          {"TuoLuoInfo/SellPrice/value", Kind::Text}});
    // These rows count from 1 to 3, unlike the zero-based nation, head and ranking rows.
    for (int k = 1; k <= 3; ++k) {
        std::string line = "Ranking/user_" + std::to_string(k);
        // The joined strings are temporaries that live to the end of this statement, which covers
        // the whole check. Storing the list in a variable first would leave its paths dangling.
        ExpectControls(view, {{(line + "/name").c_str(), Kind::Text},
                              {(line + "/hbg/RawImage").c_str(), Kind::Image},
                              {(line + "/nation").c_str(), Kind::Image}});
    }
    // This animator sits on the TuoLuoInfo child, so it is checked here and not through
    // ExpectPanelLayers, which reads the root's.
    auto* info = GameObjectExtend::OnSubmit<engine::Animator>(view, "TuoLuoInfo");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->HasState("showinfo"));
    EXPECT_TRUE(info->HasParameter("Ins"));
}

TEST(TuoluoViewTemplates, LoginViewHoldsItsPanelsInputsAndAHundredNations) {
    engine::TestEngine t;
    auto* view = Place("LoginView");
    ExpectNoComplaints(t);
    // The spellings, eamil_Input among them, are the names looked up in the template, so a change
    // here must go together with the same change there.
    ExpectControls(view, {{"nation_butt", Kind::Button},
                          {"nation_butt", Kind::Image},
                          {"back_butt", Kind::Button},
                          {"butts/nicename_Input", Kind::Input},
                          {"butts/email_login_butt", Kind::Button},
                          {"butts/google_login_butt", Kind::Button},
                          {"butts/anonymous_login_butt", Kind::Button},
                          {"butts/tourist_butt", Kind::Button},
                          {"email_login_view/eamil_Input", Kind::Input},
                          {"email_login_view/password_Input", Kind::Input},
                          {"email_login_view/register_butt", Kind::Button},
                          {"email_login_view/email_login_butt", Kind::Button},
                          {"email_register_view/nicename_Input", Kind::Input},
                          {"email_register_view/eamil_Input", Kind::Input},
                          {"email_register_view/password_Input", Kind::Input},
                          {"email_register_view/go_login_butt", Kind::Button},
                          {"email_register_view/email_register_butt", Kind::Button}});
    // Covers nation_0 to nation_99, each of which must be a Toggle.
    ExpectControls(view, Numbered("select_nation_view/nation_", 100, Kind::Toggle));
    ExpectPanelLayers(view, {"back_butt", "butts", "email_login_view", "email_register_view",
                             "select_nation_view"});
}

TEST(TuoluoViewTemplates, UserViewHoldsTheProfileRenameNationAndHeadPanels) {
    engine::TestEngine t;
    auto* view = Place("UserView");
    ExpectNoComplaints(t);
    ExpectControls(view, {{"bg", Kind::Button},
                          {"back_butt", Kind::Button},
                          {"view/bg_01/close", Kind::Button},
                          {"view/bg_01/headimage", Kind::Button},
                          {"view/bg_01/headimage/hbg/RawImage", Kind::Image},
                          {"view/bg_01/name", Kind::Button},
                          {"view/bg_01/name/value", Kind::Text},
                          {"view/bg_01/nation/value", Kind::Image},
                          {"view/bg_01/nation/value", Kind::Button},
                          {"view/bg_01/level/value", Kind::Text},
                          {"view/bg_01/coin/value", Kind::Text},
                          {"view/bg_01/kills/value", Kind::Text},
                          {"view/bg_01/sound/Slider", Kind::Slider},
                          {"view/bg_01/muice/Slider", Kind::Slider},
                          {"view/bg_01/sginout_butt", Kind::Button},
                          {"editor_name_view/nicename_Input", Kind::Input},
                          {"editor_name_view/editor_name_butt", Kind::Button}});
    ExpectControls(view, Numbered("select_nation_view/nation_", 100, Kind::Toggle));
    // A separate statement from the nation check, so that list is finished with before Numbered
    // grows its store again.
    ExpectControls(view, Numbered("select_head_view/head_", 9, Kind::Toggle));
    ExpectPanelLayers(
        view, {"back_butt", "view", "editor_name_view", "select_nation_view", "select_head_view"});
}

TEST(TuoluoViewTemplates, RankingViewHoldsTwentyRows) {
    engine::TestEngine t;
    auto* view = Place("RankingView");
    ExpectNoComplaints(t);
    ExpectControls(view, {{"bg", Kind::Button}, {"back_buut", Kind::Button}});
    for (int k = 0; k < 20; ++k) {
        // Rows run from rank_tiem_0 to rank_tiem_19; "mine" is checked for presence alone.
        std::string row = "Scroll View/Viewport/Content/rank_tiem_" + std::to_string(k);
        ExpectControls(view, {{(row + "/name").c_str(), Kind::Text},
                              {(row + "/kills").c_str(), Kind::Text},
                              {(row + "/hbg/RawImage").c_str(), Kind::Image},
                              {(row + "/nation").c_str(), Kind::Image},
                              {(row + "/mine").c_str(), Kind::Object}});
    }
}
