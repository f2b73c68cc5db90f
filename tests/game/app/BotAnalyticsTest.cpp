// Battles played by the headless bot leave their trace in the analytics log: each battle's level
// start and its result under the arena's name, and the reward paid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/core/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using Folder = engine::test::ScratchFolder;

// Parses a file holding one JSON value per line. Parsing runs with exceptions off, so a line that
// is not valid JSON comes back discarded and is skipped, and a file that cannot be opened gives an
// empty vector. Either case shows up only through the counts the test asserts.
std::vector<nlohmann::json> Lines(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (auto j = nlohmann::json::parse(line, nullptr, false); !j.is_discarded())
            out.push_back(j);
    return out;
}

} // namespace

TEST(BotAnalytics, EveryBattleIsLoggedWithItsArenaResultAndReward) {
    Folder f;
    fs::path data = f / "data", out = f / "battles.jsonl";
    // The battle records are read from standard output, so standard error goes elsewhere and the
    // output file holds just what the game prints there.
    std::string cmd = std::string(TUOLUO_BINARY_DIR) +
                      "/bin/tuoluo --headless --bot --battles 2 --seed 7 --data-dir " +
                      data.string() + " > " + out.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<nlohmann::json> battles = Lines(out);
    ASSERT_EQ(battles.size(), 2u);

    // Events keep their order within a file, which the pairing of starts and results below relies
    // on.
    std::vector<nlohmann::json> events;
    for (auto& e : fs::directory_iterator(data / "analytics"))
        if (e.path().extension() == ".jsonl")
            for (auto& j : Lines(e.path()))
                events.push_back(j);
    std::vector<nlohmann::json> levels, bonuses;
    for (auto& e : events) {
        // An event without an "op" key reads as an empty string and lands in neither list.
        std::string op = e.value("op", "");
        if (op == "StartLevel" || op == "FinishLevel" || op == "FailLevel") levels.push_back(e);
        if (op == "Bonus") bonuses.push_back(e);
    }
    // Two battles give a start and an end each. Battle i owns entries 2i and 2i + 1, so battle 1
    // reads entries 2 and 3; asserting the size first keeps that indexing in range.
    ASSERT_EQ(levels.size(), 4u);
    for (size_t i = 0; i < battles.size(); ++i) {
        SCOPED_TRACE(battles[i].dump());
        std::string arena = battles[i]["arena"];
        EXPECT_EQ(levels[2 * i]["op"], "StartLevel");
        EXPECT_EQ(levels[2 * i]["level"], arena);
        EXPECT_EQ(levels[2 * i + 1]["op"],
                  battles[i]["result"] == "win" ? "FinishLevel" : "FailLevel");
        EXPECT_EQ(levels[2 * i + 1]["level"], arena);
    }
    // One bonus per paid battle, of the coins paid.
    std::vector<double> paid, logged;
    // A battle that paid nothing is left out, so a bonus logged for it would make the two lists
    // differ. The comparison also checks order.
    for (auto& b : battles)
        if (b["coins"].get<int>() > 0) paid.push_back(b["coins"].get<double>());
    for (auto& b : bonuses)
        logged.push_back(b["coin"].get<double>());
    EXPECT_EQ(logged, paid);
}
