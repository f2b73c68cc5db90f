// GoogleSignInModule: its one argument, the configuration it installs, and the Google sign-in
// chained into the cloud sign-in as the game's login does it.
#include <gtest/gtest.h>

#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/FirebaseModule/FirebaseModule.h"
#include "ormek/Modules/FirebaseModule/Firebase_Auth_Comp.h"
#include "ormek/Modules/GoogleSignInModule/GoogleSignInModule.h"
#include "tests/ormek/Modules/FirebaseModule/CloudModuleStage.h"

using namespace ormek;
using ormektest::FramesUntil;
using sdktest::Value;

TEST(GoogleSignInModule, WrongArgumentsLogAnErrorAndInstallNothing) {
    struct Case {
        const char* what;
        Args args;
    };
    // Two cases have the wrong number of arguments and two the wrong type. A C string is refused
    // as well, so callers have to pass a std::string.
    for (const Case& c : std::vector<Case>{{"none", {}},
                                           {"two strings", {std::string("a"), std::string("b")}},
                                           {"a number", {42}},
                                           {"a C string", {"raw"}}}) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        // The configuration is static, so one left by an earlier case or test would make the check
        // below fail.
        google::GoogleSignIn::ResetForTesting();
        // Built without the manager, so Load is the only step that runs and the single error
        // counted below comes from it.
        auto module = std::make_shared<GoogleSignInModule>();
        module->Load(c.args);
        EXPECT_FALSE(google::GoogleSignIn::Configuration());
        EXPECT_NE(module->State, ModelBaseState::LoadEnd);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GoogleSignInModule.Load"));
    }
}

TEST(GoogleSignInModule, OneStringConfiguresAnIdTokenRequestAndNothingElse) {
    engine::TestEngine t;
    auto* module = Manager_ManagerModel::Instance()->StartModule<GoogleSignInModule>(
        {}, {sdktest::kWebClientId});
    // One frame is enough here, unlike for FirebaseModule, which has to wait for its dependency
    // check.
    t.RunFrames(1);
    EXPECT_EQ(module->State, ModelBaseState::Start);
    auto c = google::GoogleSignIn::Configuration();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->RequestIdToken);
    EXPECT_EQ(c->WebClientId, sdktest::kWebClientId);
    // A single flag switched on makes the whole expression true, so this covers every option in
    // the list at once.
    EXPECT_FALSE(c->UseGameSignIn || c->RequestAuthCode || c->ForceTokenRefresh ||
                 c->RequestEmail || c->HidePopups || c->RequestProfile);
    EXPECT_TRUE(c->AccountName.empty());
    EXPECT_TRUE(c->AdditionalScopes.empty());
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

namespace {
// Holds only the backend name; the test builds its engine and stage itself.
struct GoogleChainOnBackend : ::testing::TestWithParam<std::string> {};
} // namespace

TEST_P(GoogleChainOnBackend, GoogleTokenSignsInToTheCloudAccount) {
    engine::TestEngine t;
    sdktest::CloudBackendStage stage(GetParam());
    auto* root = Manager_ManagerModel::Instance();
    auto* firebaseModule = root->StartModule<FirebaseModule>();
    auto* google = root->StartModule<GoogleSignInModule>({}, {sdktest::kWebClientId});
    // The chain below uses Auth_Comp, which exists only after the Firebase module has passed its
    // check, so it has to reach Start before the sign-in begins.
    ASSERT_TRUE(FramesUntil(t, [&] { return firebaseModule->State == ModelBaseState::Start; }));
    // Stands in for the user's choice of account and answers at once. It has to be set before
    // SignIn asks for one.
    google::GoogleSignIn::SetAccountChooser([](auto answer) {
        answer(google::GoogleAccountChoice{"jo@example.com", "Jo"});
    });

    // The continuation returns a task of its own, and the chained task takes on its result: Value
    // below yields the cloud user, not a task within a task. The Google ID token is the one thing
    // passed from the first sign-in to the second.
    auto chained = google->SignIn().ContinueWith([&](engine::Task<google::GoogleSignInUser> task) {
        return firebaseModule->Auth_Comp->SigninWithGoogleAsync(task.Result().IdToken);
    });
    firebase::auth::FirebaseUser user = Value(chained);
    EXPECT_EQ(user.Email(), "jo@example.com");
    EXPECT_EQ(user.DisplayName(), "Jo");
    // The sign-in must also have changed the component's current user, not just returned one.
    EXPECT_EQ(firebaseModule->Auth_Comp->CurrentUser()->UserId(), user.UserId());

    firebaseModule->Auth_Comp->SginOut();
    EXPECT_FALSE(firebaseModule->Auth_Comp->CurrentUser());
    // A silent sign-in needs an account that Google still remembers, so its success shows that the
    // cloud sign-out did not clear it.
    auto silent = sdktest::Settle(google::GoogleSignIn::DefaultInstance()->SignInSilently());
    EXPECT_TRUE(silent.IsCompletedSuccessfully()) << "signing out of the cloud leaves Google alone";
}

INSTANTIATE_TEST_SUITE_P(Backends, GoogleChainOnBackend, ::testing::Values("local", "remote"));
