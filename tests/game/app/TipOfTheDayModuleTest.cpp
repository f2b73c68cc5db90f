// The game's tip-of-the-day script module, run from a bundle in a script host: its behaviour is
// the bundle's, so an updated bundle changes it without a rebuild.
#include <gtest/gtest.h>

#include <regex>

#include "engine/core/PlayerPrefs.h"
#include "tests/ormek/Modules/LuaManagerModule/LuaHostFixture.h"

namespace {

std::string ShippedScript() {
    return ormektest::ReadText(std::string(TUOLUO_SOURCE_DIR) +
                               "/content/TipOfTheDayModule/Lua/Main.lua");
}

// Starts the module from a bundle holding SCRIPT; true once it has started.
bool StartTips(ormektest::LuaHost& h, const std::string& script) {
    h.Script("TipOfTheDayModule", "Main", script);
    if (!h.Start()) return false;
    h.host->StartLuaUpDataModule("TipOfTheDayModule", {}, {});
    return h.t.RunUntil(
        [&] {
            auto& modules = ormek::Manager_ManagerModel::Instance()->Modules;
            auto it = modules.find("TipOfTheDayModule");
            return it != modules.end() && it->second->State == ormek::ModelBaseState::Start;
        },
        1);
}

} // namespace

TEST(TipOfTheDayModule, ShowsTheNextTipAfterItsDelayAndRemembersThePlace) {
    ormektest::LuaHost h;
    ASSERT_TRUE(StartTips(h, ShippedScript()));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TipOfTheDayNext", -1), 1);
    h.t.RunFor(2.5);
    EXPECT_FALSE(h.t.log().Contains(engine::LogLevel::Log, "TipOfTheDay: "));
    h.t.RunFor(1.0);
    EXPECT_TRUE(h.t.log().Contains(engine::LogLevel::Log, "TipOfTheDay: Tip Steer"));
    EXPECT_FALSE(h.t.log().Contains(engine::LogLevel::Error, "LUA ERROR"));
}

TEST(TipOfTheDayModule, AnUpdatedBundleChangesWhatItShows) {
    ormektest::LuaHost h;
    engine::PlayerPrefs::SetInt("TipOfTheDayNext", 0);
    // The same script as an update would ship it: another list and a shorter delay.
    std::string updated = std::regex_replace(ShippedScript(), std::regex(R"(M\.Tips = \{[^}]*\})"),
                                             R"(M.Tips = { "Tip Bomb" })");
    updated = std::regex_replace(updated, std::regex(R"(M\.Delay = 3)"), "M.Delay = 1");
    ASSERT_NE(updated, ShippedScript());
    ASSERT_TRUE(StartTips(h, updated));
    h.t.RunFor(1.5);
    EXPECT_TRUE(h.t.log().Contains(engine::LogLevel::Log, "TipOfTheDay: Tip Bomb"));
}
