// Google sign-in issues an identity token that the same backend's authentication accepts.
#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "sdk/firebase/FirebaseAuth.h"
#include "sdk/googlesignin/GoogleSignIn.h"
#include "tests/sdk/support/CloudBackendStage.h"

using namespace google;
using namespace firebase::auth;
using sdktest::ErrorCodeOf;
using sdktest::Value;

namespace {

// The stage is a member, so the backend named by the parameter is already up when SetUp runs.
struct GoogleOnBackend : ::testing::TestWithParam<std::string> {
    sdktest::CloudBackendStage stage{GetParam()};
    void SetUp() override {
        GoogleSignInConfiguration c;
        c.RequestIdToken = true;
        // The same id goes into the stage's app options and the server's settings, so tokens
        // issued for it are accepted by default.
        c.WebClientId = sdktest::kWebClientId;
        GoogleSignIn::SetConfiguration(c);
    }
    // Replaces the choice a player would make by answering at once. The choice is captured by copy
    // because the chooser runs after this function has returned; an empty one stands for a
    // cancelled choice.
    static void Answer(std::optional<GoogleAccountChoice> choice) {
        GoogleSignIn::SetAccountChooser([choice](auto answer) { answer(choice); });
    }
};

} // namespace

// Two separately obtained tokens for one Google account must lead to one user id, not to a second
// account.
TEST_P(GoogleOnBackend, TokenSignsInToTheSameAccountEveryTime) {
    Answer(GoogleAccountChoice{"gina@example.com", "Gina Rossi"});
    GoogleSignInUser google = Value(GoogleSignIn::DefaultInstance()->SignIn());
    EXPECT_EQ(google.Email, "gina@example.com");
    // The given name is only the first part of the display name "Gina Rossi".
    EXPECT_EQ(google.GivenName, "Gina");
    EXPECT_FALSE(google.IdToken.empty());
    EXPECT_FALSE(google.UserId.empty());

    auto* auth = FirebaseAuth::DefaultInstance();
    // Only the token is handed over, so the address and name checked below must have come out of
    // it.
    FirebaseUser first = Value(
        auth->SignInWithCredentialAsync(GoogleAuthProvider::GetCredential(google.IdToken, "")));
    EXPECT_EQ(first.Email(), "gina@example.com");
    EXPECT_EQ(first.DisplayName(), "Gina Rossi");
    // Signing out first makes sure that the second user comes from the new credential and not from
    // the session still open.
    auth->SignOut();

    GoogleSignInUser again = Value(GoogleSignIn::DefaultInstance()->SignInSilently());
    FirebaseUser second = Value(
        auth->SignInWithCredentialAsync(GoogleAuthProvider::GetCredential(again.IdToken, "")));
    EXPECT_EQ(second.UserId(), first.UserId());
}

// Replaces the configuration from SetUp. Sign-in with Google itself still succeeds, since Value
// would throw otherwise; the refusal comes only when the token is used as a credential.
TEST_P(GoogleOnBackend, TokenForAnotherClientIdIsRefused) {
    GoogleSignInConfiguration other;
    other.RequestIdToken = true;
    // Has the form of a real client id, so it is refused for its value and not for its shape.
    other.WebClientId = "999999999999-zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz.apps.googleusercontent.com";
    GoogleSignIn::SetConfiguration(other);
    Answer(GoogleAccountChoice{"gina@example.com", "Gina"});
    GoogleSignInUser google = Value(GoogleSignIn::DefaultInstance()->SignIn());
    auto task = FirebaseAuth::DefaultInstance()->SignInWithCredentialAsync(
        GoogleAuthProvider::GetCredential(google.IdToken, ""));
    // ErrorCodeOf gives -1 for a task that did not fault with an SDK error, so an accepted token
    // fails here too.
    EXPECT_EQ(ErrorCodeOf(task), int(AuthError::InvalidCredential));
}

TEST_P(GoogleOnBackend, CancelledChoiceCancelsTheTask) {
    Answer(std::nullopt);
    // Settle is used because Value would throw on a cancelled task.
    auto task = sdktest::Settle(GoogleSignIn::DefaultInstance()->SignIn());
    EXPECT_TRUE(task.IsCanceled());
}

INSTANTIATE_TEST_SUITE_P(Backends, GoogleOnBackend, ::testing::Values("local", "remote"));

TEST(GoogleSignIn, WithoutAnIdTokenConfigurationSignInFaults) {
    sdktest::CloudBackendStage stage("local");
    auto task = sdktest::Settle(GoogleSignIn::DefaultInstance()->SignIn());
    // Fatal on purpose: rethrowing a null exception pointer is undefined, so the test must stop if
    // the task did not fault.
    ASSERT_TRUE(task.IsFaulted());
    try {
        // An exception pointer can be examined only by throwing it again. Another type than
        // SignInException would leave the test and be reported as a failure.
        std::rethrow_exception(task.Exception());
    } catch (const SignInException& e) {
        EXPECT_EQ(e.Status(), GoogleSignInStatusCode::DeveloperError);
    }
}

// No chooser is given an answer here; the account comes from the two environment variables, which
// must be set before SignIn is called.
TEST(GoogleSignIn, HeadlessAccountComesFromTheSettings) {
    sdktest::CloudBackendStage stage("local");
    GoogleSignInConfiguration c;
    c.RequestIdToken = true;
    c.WebClientId = sdktest::kWebClientId;
    GoogleSignIn::SetConfiguration(c);
    setenv(engine::Settings::EnvironmentName("google.account-email").c_str(), "hank@example.com",
           1);
    setenv(engine::Settings::EnvironmentName("google.account-name").c_str(), "Hank", 1);
    GoogleSignInUser user = Value(GoogleSignIn::DefaultInstance()->SignIn());
    EXPECT_EQ(user.Email, "hank@example.com");
    EXPECT_EQ(user.DisplayName, "Hank");
}
