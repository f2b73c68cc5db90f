// The player's record and its rules: levels, coins, JSON form, damaged stored texts, the
// stored sign-in and the ranking.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/CredentialStore.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/testing/TestEngine.h"
#include "game/data/TuoluoDataComp.h"

namespace {

// Checks the player's record and the component that stores it, outside the running game. Folder
// gives a test its own preferences and credential store in a temporary directory, and Data adds an
// engine and a component with a record already installed. Tests change the record through the
// component and then read the stored text back from the preferences, so they see what was saved
// and not just what is in memory. Others plant damaged or older texts there first and check how
// they are read.
struct Folder {
    std::filesystem::path path;
    Folder() {
        // mkdtemp writes the chosen name over the trailing X characters in place, so the pattern
        // must be a modifiable string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tuoluo-data-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        engine::PlayerPrefs::SetFolder(path.string());
        engine::CredentialStore::SetFolder(path.string());
    }
    ~Folder() {
        engine::PlayerPrefs::SetFolder("");
        engine::CredentialStore::SetFolder("");
        std::filesystem::remove_all(path);
    }
};

// A data component with an installed record, outside any module.
struct Data {
    // Declared first so that the stores already point at the temporary directory when the
    // component is built, and the directory is removed last.
    Folder folder;
    engine::TestEngine t;
    TuoluoDataComp data;
    Data() { data.SetPlayerData(PlayerData("u1", "Ann", 51, 0)); }
};

} // namespace

TEST(PlayerData, ConstructorsSetTheDefaults) {
    PlayerData none;
    EXPECT_EQ(none.HasTuoLuo, std::vector<int32_t>{1});
    EXPECT_EQ(none.TimeBombAmount, 1);
    EXPECT_EQ(none.Level, 0);
    PlayerData picture("id", "name", 20, std::string("http://x/y.png"));
    EXPECT_EQ(picture.HeadImage, "http://x/y.png");
    EXPECT_EQ(picture.NationId, 20);
    PlayerData head("id", "name", 20, 4, {2, 3});
    // No level is passed: the constructor given a list of tops starts the player at level 10,
    // while the form without a list starts at 0, which the level cases below rely on.
    EXPECT_EQ(head.Level, 10);
    EXPECT_EQ(head.HeadId, 4);
    EXPECT_EQ(head.HasTuoLuo, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(head.TimeBombAmount, 1);
}

TEST(PlayerData, JsonKeepsTheMemberOrderAndReadsBack) {
    PlayerData d("u7", "Bo \"the\" Top", 87, 3, {1, 5, 5});
    d.Kills = 12;
    d.Coin = -40;
    d.Exp = 999;
    d.SelectTL = 5;
    d.TimeBombAmount = 4;
    // Compares the text itself, since parsed objects would be equal whatever the order of their
    // members.
    EXPECT_EQ(
        d.ToJson(),
        R"({"UserId":"u7","UserName":"Bo \"the\" Top","HeadId":3,"HeadImage":"","NationId":87,)"
        R"("Kills":12,"Coin":-40,"Level":10,"Exp":999,"SelectTL":5,"TimeBombAmount":4,)"
        R"("HasTuoLuo":[1,5,5]})");
    auto back = PlayerData::FromJson(d.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, d);
}

TEST(PlayerData, MissingOrMistypedMembersTakeTheDefaults) {
    // Coin holds text and so falls back to 0, and the absent bomb count becomes 1; one bad member
    // does not reject the whole record.
    auto d = PlayerData::FromJson(R"({"UserId":"a","Coin":"lots","Level":3,"HasTuoLuo":[1,"x"]})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->UserId, "a");
    EXPECT_EQ(d->Level, 3);
    EXPECT_EQ(d->Coin, 0);
    EXPECT_EQ(d->HasTuoLuo, std::vector<int32_t>{1});
    EXPECT_EQ(d->TimeBombAmount, 1);
    std::string why;
    EXPECT_FALSE(PlayerData::FromJson("{\"UserId\":", &why));
    // Valid JSON but an array; its reason must replace whatever the first call left in why.
    EXPECT_FALSE(PlayerData::FromJson("[1,2]", &why));
    EXPECT_EQ(why, "not a JSON object");
}

TEST(TuoluoDataComp, ALevelTakesMoreThanAThousandAndOneStepPerCall) {
    struct Case {
        std::vector<int32_t> adds;
        int level, exp;
    };
    // Experience must exceed 1000 before a level is taken off it: 1000 stays at level 0, 1001
    // gives level 1 with 1 left. One call takes one step at most, so 2500 leaves level 1 with
    // 1500, and adding 0 is then enough for the next step, to level 2 with 500.
    for (const Case& c : std::vector<Case>{{{1000}, 0, 1000},
                                           {{1000, 1}, 1, 1},
                                           {{1500}, 1, 500},
                                           {{2500}, 1, 1500},
                                           {{2500, 0}, 2, 500},
                                           {{300, 300, 300, 300}, 1, 200}}) {
        Data d;
        for (int32_t add : c.adds)
            d.data.AddExp(add);
        EXPECT_EQ(d.data.PlayerData().Level, c.level);
        EXPECT_EQ(d.data.PlayerData().Exp, c.exp);
    }
}

TEST(TuoluoDataComp, EveryChangeIsSavedAtOnce) {
    Data d;
    d.data.AddCoin(135);
    d.data.AddCoin(-35);
    d.data.AddKills(2);
    d.data.AddItem(ItemType::TimeBomb, -1);
    d.data.AddTuoLou(3);
    d.data.AddTuoLou(3);
    d.data.BuyTuoLou(4, 60);
    d.data.SetHeadId(2);
    // Coins come to 135 - 35 - 60 = 40 and bombs to the starting 1 less 1. Top 3 is stored twice
    // because adding a top does not look for duplicates.
    auto stored = PlayerData::FromJson(engine::PlayerPrefs::GetString("PlayerData"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Coin, 40);
    EXPECT_EQ(stored->Kills, 2);
    EXPECT_EQ(stored->TimeBombAmount, 0);
    EXPECT_EQ(stored->HasTuoLuo, (std::vector<int32_t>{1, 3, 3, 4}));
    EXPECT_TRUE(stored->IsHaveTuoluo(3));
    EXPECT_EQ(stored->HeadId, 2);
    // Coins become 40 + 270 = 310, and 1200 experience passes 1000 once, leaving 200.
    d.data.AddReward(270, 1200);
    stored = PlayerData::FromJson(engine::PlayerPrefs::GetString("PlayerData"));
    EXPECT_EQ(stored->Coin, 310);
    EXPECT_EQ(stored->Level, 1);
    EXPECT_EQ(stored->Exp, 200);
}

TEST(TuoluoDataComp, ADamagedStoredRecordIsKeptAsideNotLost) {
    Folder folder;
    engine::TestEngine t;
    const std::string damaged = R"({"UserId":"u1","Coin":50)";
    ASSERT_TRUE(engine::PlayerPrefs::SetString("PlayerData", damaged));
    TuoluoDataComp data;
    EXPECT_FALSE(data.GetPlayerData());
    EXPECT_EQ(engine::PlayerPrefs::GetString("PlayerData.damaged"), damaged);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("PlayerData"));
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 1u);
    // A second damaged text does not overwrite the first backup.
    ASSERT_TRUE(engine::PlayerPrefs::SetString("PlayerData", "garbage"));
    EXPECT_FALSE(data.GetPlayerData());
    EXPECT_EQ(engine::PlayerPrefs::GetString("PlayerData.damaged"), damaged);
    EXPECT_EQ(engine::PlayerPrefs::GetString("PlayerData.damaged.1"), "garbage");
}

TEST(TuoluoDataComp, NationBeforeAndAfterSignIn) {
    Folder folder;
    engine::TestEngine t;
    TuoluoDataComp data;
    // With no record yet, the nation is kept under its own key and no record is created for it.
    data.SetNationId(23);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("NationId"), 23);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("PlayerData"));
    data.SetPlayerData(PlayerData("u", "n", 15, 0));
    data.SetNationId(87);
    EXPECT_EQ(data.PlayerData().NationId, 87);
    EXPECT_EQ(PlayerData::FromJson(engine::PlayerPrefs::GetString("PlayerData"))->NationId, 87);
}

TEST(TuoluoDataComp, TheSignInSecretsStayOutOfThePreferences) {
    Folder folder;
    engine::TestEngine t;
    TuoluoDataComp data;
    data.SetAccountInfo(AccountInfo(AccountType::Email, "a@b.c", "s3cret!"));
    std::string stored = engine::PlayerPrefs::GetString("AccountInfo");
    EXPECT_EQ(stored.find("s3cret"), std::string::npos) << stored;
    auto back = data.GetAccountInfo();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->AccountType, AccountType::Email);
    EXPECT_EQ(back->Email, "a@b.c");
    EXPECT_EQ(back->Password, "s3cret!");
    // An older value with the password in the clear is read, and the password moves.
    engine::PlayerPrefs::SetString(
        "AccountInfo", R"({"AccountType":1,"Email":"x@y.z","Password":"old","GoogleToken":""})");
    // This read also moves the password out of the preferences; the last read shows that it can
    // still be found afterwards.
    back = data.GetAccountInfo();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Password, "old");
    EXPECT_EQ(engine::PlayerPrefs::GetString("AccountInfo").find("old"), std::string::npos);
    EXPECT_EQ(data.GetAccountInfo()->Password, "old");
}

TEST(TuoluoDataComp, PushRecordOrdersTheRankingByKillsKeepingTies) {
    Data d;
    PlayerData a("a", "A", 1, 0), b("b", "B", 1, 0);
    a.Kills = 5;
    b.Kills = 9;
    d.data.rankData.insert_or_assign("a", a);
    d.data.rankData.insert_or_assign("b", b);
    // Ties with a at 5 kills; a is already in the ranking and must stay ahead of u1.
    d.data.AddKills(5);
    int calls = 0;
    d.data.RankingChanged = [&] { ++calls; };
    d.data.PushRecord();
    std::vector<std::string> order;
    for (auto& [id, record] : d.data.rankData)
        order.push_back(id);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "u1"}));
    EXPECT_EQ(calls, 1);
}
