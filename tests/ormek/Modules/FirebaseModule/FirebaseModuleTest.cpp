// FirebaseModule over both backends: the dependency check, the three components and the calls
// the game's login, record and ranking code makes through them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/FirebaseModule/FirebaseModule.h"
#include "ormek/Modules/FirebaseModule/Firebase_Analytics_Comp.h"
#include "ormek/Modules/FirebaseModule/Firebase_Auth_Comp.h"
#include "ormek/Modules/FirebaseModule/Firebase_Database_Comp.h"
#include "tests/ormek/Modules/FirebaseModule/CloudModuleStage.h"

using namespace ormek;
using nlohmann::json;
using ormektest::FramesUntil;
using sdktest::ErrorCodeOf;
using sdktest::Value;

namespace {

// The parameter names the backend. Members are built in this order and destroyed in reverse, so
// the engine is there before the stage and outlives it.
struct FirebaseModuleOnBackend : ::testing::TestWithParam<std::string> {
    engine::TestEngine t;
    sdktest::CloudBackendStage stage{GetParam()};
    FirebaseModule* module = nullptr;

    void SetUp() override {
        // Left off and short, so that the component's load visibly sets them.
        firebase::analytics::FirebaseAnalytics::SetAnalyticsCollectionEnabled(false);
        firebase::analytics::FirebaseAnalytics::SetSessionTimeoutDuration(std::chrono::seconds(5));
        module = Manager_ManagerModel::Instance()->StartModule<FirebaseModule>();
        // StartModule returns before the dependency check has answered, so frames have to run
        // until the module reaches Start. A fatal failure in SetUp makes gtest skip the test body,
        // which is why the tests can use the components without waiting again.
        ASSERT_TRUE(FramesUntil(t, [&] { return module->State == ModelBaseState::Start; }));
    }
};

} // namespace

TEST_P(FirebaseModuleOnBackend, PassedCheckAddsTheThreeComponentsInOrder) {
    EXPECT_EQ(module->DependencyStatus(), firebase::DependencyStatus::Available);
    ASSERT_TRUE(module->Analytics_Comp && module->Auth_Comp && module->Database_Comp);
    ASSERT_EQ(module->MyComps.size(), 3u);
    // Comparing pointers shows that the list and the named members refer to the same components,
    // and fixes their order.
    EXPECT_EQ(module->MyComps[0], module->Analytics_Comp);
    EXPECT_EQ(module->MyComps[1], module->Auth_Comp);
    EXPECT_EQ(module->MyComps[2], module->Database_Comp);
    EXPECT_EQ(FirebaseModule::Instance(), module);
    EXPECT_FALSE(t.log().Contains("Could not resolve all Firebase dependencies"));
}

TEST_P(FirebaseModuleOnBackend, AnalyticsComponentSwitchesCollectionOnWithAHalfHourSession) {
    using firebase::analytics::FirebaseAnalytics;
    EXPECT_TRUE(FirebaseAnalytics::IsAnalyticsCollectionEnabled());
    EXPECT_EQ(FirebaseAnalytics::SessionTimeoutDuration(), std::chrono::minutes(30));
    module->Analytics_Comp->LogEvent("level_up", "level", 4);
    // The event is read back from the log file, so it has to be flushed before the file is opened.
    FirebaseAnalytics::FlushForTesting();
    std::ifstream in(FirebaseAnalytics::LogFilePath());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    json event = json::parse(line);
    EXPECT_EQ(event["name"], "level_up");
    EXPECT_EQ(event["params"], (json{{"level", 4}})) << "exactly one parameter";
}

TEST_P(FirebaseModuleOnBackend, RegisteredPlayerWritesAndReadsTheRecord) {
    auto user = Value(module->Auth_Comp->CreateUserWithEmailAsync("ivy@example.com", "secret-1"));
    ASSERT_TRUE(module->Auth_Comp->CurrentUser());
    EXPECT_EQ(module->Auth_Comp->CurrentUser()->UserId(), user.UserId());
    Value(module->Auth_Comp->UpdateUserProfileAsync({"Ivy", ""}));
    EXPECT_EQ(module->Auth_Comp->CurrentUser()->DisplayName(), "Ivy");

    auto* db = module->Database_Comp->DefaultInstance();
    EXPECT_EQ(db, firebase::database::FirebaseDatabase::DefaultInstance());
    auto record = db->GetReference("users").Child(user.UserId());
    // The record is written and read under the new user's id, so this step depends on the
    // registration above.
    Value(
        record.UpdateChildrenAsync({{"UserId", user.UserId()}, {"UserName", "Ivy"}, {"Kills", 2}}));
    json back = json::parse(Value(record.GetValueAsync()).GetRawJsonValue());
    EXPECT_EQ(back["UserName"], "Ivy");

    module->Auth_Comp->SginOut();
    EXPECT_FALSE(module->Auth_Comp->CurrentUser());
    // The account was registered above, so the address is known and the error can be traced to the
    // password alone.
    auto wrong = module->Auth_Comp->SigninWithEmailAsync("ivy@example.com", "wrong-pass");
    EXPECT_EQ(ErrorCodeOf(wrong), int(firebase::auth::AuthError::WrongPassword));
}

TEST_P(FirebaseModuleOnBackend, ProfileUpdateWithoutASignedInUserRaisesAtOnce) {
    // EXPECT_THROW sees only what the call itself throws. An exception stored in the returned task
    // would not pass.
    EXPECT_THROW(module->Auth_Comp->UpdateUserProfileAsync({"Nobody", ""}),
                 firebase::FirebaseException);
}

TEST_P(FirebaseModuleOnBackend, TasksContinuedOnTheMainLoopRunThere) {
    bool onMain = false, done = false;
    module->Auth_Comp->SignInAnonymouslyAsync().ContinueWithOnMainThread(
        [&](engine::Task<firebase::auth::FirebaseUser> task) {
            onMain = engine::MainThread::IsMainThread();
            done = task.IsCompletedSuccessfully();
        });
    // The continuation needs the main loop to run, so waiting without ticking frames would never
    // finish. It sets onMain before done, so onMain is valid once the wait ends.
    ASSERT_TRUE(FramesUntil(t, [&] { return done; }));
    EXPECT_TRUE(onMain);
}

// Each TEST_P above runs once per name, with a fresh engine and stage each time.
INSTANTIATE_TEST_SUITE_P(Backends, FirebaseModuleOnBackend, ::testing::Values("local", "remote"));

TEST(FirebaseModule, FailedCheckLogsTheStatusAndLeavesTheModuleWithoutComponents) {
    engine::TestEngine t;
    cloud::testing::TempDir scratch("tuoluo-sdk-");
    std::ofstream(scratch.path() + "/file") << "x";
    firebase::AppOptions options;
    options.DataFolder = scratch.path() + "/file/data"; // the store cannot be made under a file
    // The default app has to exist with these options before the module starts, because the
    // module's check works on the default app.
    firebase::FirebaseApp::Create(options, firebase::FirebaseApp::kDefaultAppName);

    auto* module = Manager_ManagerModel::Instance()->StartModule<FirebaseModule>();
    // The status reads UnavailableOther until the check has answered, so any other value marks the
    // answer. The test therefore needs a failure with a different status, here
    // UnavailablePermission.
    ASSERT_TRUE(FramesUntil(t, [&] {
        return module->DependencyStatus() != firebase::DependencyStatus::UnavailableOther;
    }));
    // The checks below are mostly about things that must not happen. The extra frames give the
    // module time to react to the answer first.
    t.RunFrames(3);
    EXPECT_EQ(module->DependencyStatus(), firebase::DependencyStatus::UnavailablePermission);
    EXPECT_TRUE(
        t.log().Contains(engine::LogLevel::Log,
                         "Could not resolve all Firebase dependencies: UnavailablePermission"));
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u) << "an ordinary line";
    EXPECT_FALSE(module->Analytics_Comp);
    EXPECT_FALSE(module->Auth_Comp);
    EXPECT_FALSE(module->Database_Comp);
    EXPECT_TRUE(module->MyComps.empty());
    // The module stays short of both states, so code that waits for Start, as the fixture above
    // does, would wait until its time limit.
    EXPECT_NE(module->State, ModelBaseState::LoadEnd);
    EXPECT_NE(module->State, ModelBaseState::Start);
}
