// The Language component on UI texts: shown on creation, rewritten on every language switch
// while it lives, silent once destroyed.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/LanguageModule/Language.h"
#include "tests/ormek/Modules/LanguageModule/LanguageTestSupport.h"

using namespace ormek;
using ormektest::LanguageFixture;

namespace {

// A label as views carry them: a text with a Language component naming KEY.
engine::GameObject* Label(const std::string& key, engine::Transform* parent = nullptr) {
    // KEY is pasted into the JSON without escaping, so it must hold no quote or backslash. The "?"
    // is a marker: while a label still shows it, its Language component has not written anything
    // yet.
    std::string json = R"({"name": "Label", "components": [{"type": "Text", "text": "?"},
        {"type": "Language", "key": ")" +
                       key + R"("}]})";
    std::string error;
    auto prefab = engine::Prefab::FromText("Label", json, "test", &error);
    EXPECT_NE(prefab, nullptr) << error;
    // A prefab that did not parse has already recorded a failure above; null then goes back to the
    // caller instead of being instantiated.
    return prefab ? engine::Instantiate(*prefab, parent) : nullptr;
}

std::string Shown(engine::GameObject* label) {
    return label->GetComponent<engine::Text>()->text();
}

} // namespace

TEST(Language, LiveTextsShowTheirKeyAndFollowEverySwitch) {
    LanguageFixture f({LanguageType::EN});
    ASSERT_NE(f.language, nullptr);
    auto* play = Label("Play");
    auto* buy = Label("Buy");
    ASSERT_TRUE(play && buy);
    EXPECT_EQ(play->GetComponent<Language>()->key, "Play");
    // The component's text handle points at the Text widget on the same object, which is the one
    // it rewrites.
    EXPECT_EQ(play->GetComponent<Language>()->text.get(), play->GetComponent<engine::Text>());
    EXPECT_EQ(Shown(play), "Play");
    EXPECT_EQ(Shown(buy), "Buy");

    // Immediately, without a frame in between.
    f.language->ChanageLanguage(LanguageType::RU);
    EXPECT_EQ(Shown(play), "Играть");
    EXPECT_EQ(Shown(buy), "Купить");
    f.language->ChanageLanguage(LanguageType::JA);
    EXPECT_EQ(Shown(play), "プレイ");
    EXPECT_EQ(Shown(buy), "購入");
    EXPECT_EQ(f.t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST(Language, AHiddenLabelTakesTheLanguageOfTheMomentItFirstShows) {
    LanguageFixture f({LanguageType::EN});
    ASSERT_NE(f.language, nullptr);
    auto* panel = engine::GameObject::Create("Panel");
    panel->SetActive(false);
    auto* play = Label("Play", panel->transform());
    // Under an inactive panel the component has not written yet, so the prefab's own text is still
    // there.
    EXPECT_EQ(Shown(play), "?");
    // This switch happens while the label is hidden. If the label took the language the module
    // started with, it would show "Play" below instead of the ZH string.
    f.language->ChanageLanguage(LanguageType::ZH);
    panel->SetActive(true);
    EXPECT_EQ(Shown(play), "开始");
    // Having been shown once, the label also follows later switches like any other.
    f.language->ChanageLanguage(LanguageType::VI);
    EXPECT_EQ(Shown(play), "Chơi");
}

TEST(Language, ADestroyedComponentNoLongerRefreshes) {
    LanguageFixture f({LanguageType::EN});
    ASSERT_NE(f.language, nullptr);
    auto* keep = Label("Play");
    auto* gone = Label("Buy");
    auto* stripped = Label("Buy");
    // Two ways to go: the first label loses the whole object, the second only its Language
    // component. Its Text survives, so the test can still read what it shows.
    engine::Destroy(gone);
    engine::Destroy(stripped->GetComponent<Language>());
    // The frame lets both destructions take effect before the switch; the assertion below confirms
    // it for the stripped label.
    f.t.Tick();
    ASSERT_EQ(stripped->GetComponent<Language>(), nullptr);
    f.language->ChanageLanguage(LanguageType::ES);
    EXPECT_EQ(Shown(keep), "Jugar");
    EXPECT_EQ(Shown(stripped), "Buy"); // the text stays as it was
    engine::Destroy(keep);
    f.t.Tick();
    EXPECT_TRUE(f.language->chanagelanguage.Empty()); // nothing left subscribed
    // A switch with no subscriber left must still go through.
    f.language->ChanageLanguage(LanguageType::EN);
}

TEST(Language, WithoutATextWidgetItDoesNothing) {
    LanguageFixture f({LanguageType::EN});
    ASSERT_NE(f.language, nullptr);
    std::string error;
    auto prefab = engine::Prefab::FromText(
        "Bare", R"({"name": "Bare", "components": [{"type": "Language", "key": "Play"}]})", "test",
        &error);
    ASSERT_NE(prefab, nullptr) << error;
    auto* bare = engine::Instantiate(*prefab);
    EXPECT_FALSE(bare->GetComponent<Language>()->text);
    // Without a widget to write to, the component does not subscribe, so a switch has nobody to
    // call.
    EXPECT_TRUE(f.language->chanagelanguage.Empty());
    // Refresh is called directly because no switch would reach an unsubscribed component.
    bare->GetComponent<Language>()->Refresh();
    f.language->ChanageLanguage(LanguageType::RU);
    engine::Destroy(bare);
    f.t.Tick();
    EXPECT_EQ(f.t.log().Count(engine::LogLevel::Error), 0u);
}
