// The record's cloud writes: a cloud account's saved changes and its ranking entry reach the
// database; a local player writes nothing; a write without the cloud module waits and merges.
#include <gtest/gtest.h>

#include "engine/core/CredentialStore.h"
#include "engine/core/PlayerPrefs.h"
#include "game/data/CloudRecordWriter.h"
#include "game/data/TuoluoDataComp.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/FirebaseModule/FirebaseModule.h"
#include "ormek/Modules/FirebaseModule/Firebase_Auth_Comp.h"
#include "ormek/Modules/FirebaseModule/Firebase_Database_Comp.h"
#include "tests/ormek/Modules/FirebaseModule/CloudModuleStage.h"

using nlohmann::json;
using ormektest::FramesUntil;

namespace {

// Runs the player's record against a test cloud backend and reads the database back to see which
// changes arrived. The fixture points preferences and credentials at the stage's folder, waits for
// the cloud module to start and creates an account, whose id names the nodes under users and
// ranking. Tests change a data component, push it and let frames run before judging, because
// writes do not land at once. The last test uses the writer on its own, with no cloud module
// started.
struct CloudWrites : ::testing::Test {
    engine::TestEngine t;
    sdktest::CloudBackendStage stage{"local"};
    ormek::FirebaseModule* cloud = nullptr;
    std::string uid;

    void SetUp() override {
        engine::PlayerPrefs::SetFolder(stage.folder());
        engine::CredentialStore::SetFolder(stage.folder());
        cloud = ormek::Manager_ManagerModel::Instance()->StartModule<ormek::FirebaseModule>();
        ASSERT_TRUE(FramesUntil(t, [&] { return cloud->State == ormek::ModelBaseState::Start; }));
        uid = sdktest::Value(
                  cloud->Auth_Comp->CreateUserWithEmailAsync("ivy@example.com", "secret-1"))
                  .UserId();
    }
    // These settings are static and outlive the fixture, so later tests would otherwise still use
    // this stage's folder.
    void TearDown() override {
        engine::PlayerPrefs::SetFolder("");
        engine::CredentialStore::SetFolder("");
    }
    // Empty text becomes a null JSON value, because json::parse throws on it; the tests read null
    // as nothing written.
    json Node(const std::string& path) {
        auto* db = cloud->Database_Comp->DefaultInstance();
        std::string text = sdktest::Value(db->GetReference(path).GetValueAsync()).GetRawJsonValue();
        return text.empty() ? json() : json::parse(text);
    }
};

} // namespace

TEST_F(CloudWrites, ACloudAccountsSavedChangesAndRankingReachTheDatabase) {
    TuoluoDataComp data;
    data.SetAccountInfo(AccountInfo(AccountType::Email, "ivy@example.com", "secret-1"));
    data.SetPlayerData(PlayerData(uid, "Ivy", 51, 0));
    data.AddCoin(135);
    data.AddItem(ItemType::TimeBomb, 2);
    data.AddKills(4);
    data.PushRecord();
    // Waits for the kills, the last change made, and checks is_object first because value() throws
    // on a null node.
    ASSERT_TRUE(FramesUntil(t, [&] {
        json user = Node("users/" + uid);
        return user.is_object() && user.value("Kills", 0) == 4;
    }));
    json user = Node("users/" + uid);
    EXPECT_EQ(user["UserName"], "Ivy");
    EXPECT_EQ(user["Coin"], 135);
    // One bomb from the start plus the two added.
    EXPECT_EQ(user["TimeBombAmount"], 3);
    EXPECT_EQ(user["HasTuoLuo"], json::array({1}));
    ASSERT_TRUE(FramesUntil(t, [&] { return Node("ranking/" + uid).is_object(); }));
    json rank = Node("ranking/" + uid);
    EXPECT_EQ(rank["Kills"], 4);
    EXPECT_FALSE(rank.contains("Coin"));
    // The completions log on the main loop, after the writes have landed.
    EXPECT_TRUE(FramesUntil(t, [&] { return t.log().Contains("SaveUserData IsCompleted"); }, 10));
}

TEST_F(CloudWrites, ALocalPlayerWritesNothing) {
    TuoluoDataComp data;
    // The account type alone keeps this player out of the cloud: the user id below belongs to an
    // existing cloud account.
    data.SetAccountInfo(AccountInfo(AccountType::Tourist));
    data.SetPlayerData(PlayerData(uid, "Ivy", 51, 0));
    data.AddCoin(50);
    data.SaveUserData();
    data.PushRecord();
    // A write that must not happen cannot be awaited, so a fixed number of frames gives one time
    // to show up.
    t.RunFrames(20);
    EXPECT_TRUE(Node("users/" + uid).is_null());
    EXPECT_TRUE(Node("ranking/" + uid).is_null());
}

TEST(CloudRecordWriter, WithoutTheCloudUpdatesWaitAndMerge) {
    engine::TestEngine t;
    CloudRecordWriter writer;
    writer.Update("users/a", R"({"Coin":1,"Kills":2})");
    writer.Update("users/a", R"({"Coin":5})");
    writer.Update("ranking/a", R"({"Kills":2})");
    EXPECT_TRUE(writer.HasPending());
    // Coin 5 replaces 1 while Kills 2 survives from the first update, so merging works member by
    // member.
    EXPECT_EQ(json::parse(writer.Pending("users/a")), (json{{"Coin", 5}, {"Kills", 2}}));
    // A retry without the cloud must leave the updates waiting, not drop them.
    writer.Retry();
    EXPECT_EQ(json::parse(writer.Pending("ranking/a")), (json{{"Kills", 2}}));
}
