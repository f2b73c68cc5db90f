// Accounts on both backends: the same calls, answers and error codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sdk/firebase/FirebaseAuth.h"
#include "tests/sdk/support/CloudBackendStage.h"

using namespace firebase;
using namespace firebase::auth;
using sdktest::ErrorCodeOf;
using sdktest::Value;

namespace {

// Every TEST_P below runs on a fresh stage for the backend named by the parameter. The stage has
// to be declared before auth, since members are initialised in order of declaration and auth is
// obtained from the stage's client.
struct AuthOnBackend : ::testing::TestWithParam<std::string> {
    sdktest::CloudBackendStage stage{GetParam()};
    FirebaseAuth* auth = FirebaseAuth::GetAuth(stage.Client("player"));
};

// Reads a file byte for byte, and gives an empty string when it cannot be opened.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_P(AuthOnBackend, SignUpThenSignInFindsTheSameAccount) {
    FirebaseUser created =
        Value(auth->CreateUserWithEmailAndPasswordAsync("ann@example.com", "secret-1"));
    EXPECT_FALSE(created.UserId().empty());
    EXPECT_EQ(created.Email(), "ann@example.com");
    ASSERT_TRUE(auth->CurrentUser());
    EXPECT_EQ(auth->CurrentUser()->UserId(), created.UserId());

    // Signing out first makes the next sign-in find the account by its e-mail and password instead
    // of meeting a user who is still current.
    auth->SignOut();
    EXPECT_FALSE(auth->CurrentUser());

    FirebaseUser signedIn =
        Value(auth->SignInWithEmailAndPasswordAsync("ann@example.com", "secret-1"));
    EXPECT_EQ(signedIn.UserId(), created.UserId());
    EXPECT_EQ(auth->CurrentUser()->UserId(), created.UserId());
}

// Bob's account exists for the wrong-password and in-use rows. He is signed out before the loop,
// so a current user found after a row could only come from the refused call.
TEST_P(AuthOnBackend, RefusalsCarryTheirAuthErrorCodes) {
    Value(auth->CreateUserWithEmailAndPasswordAsync("bob@example.com", "secret-1"));
    auth->SignOut();
    struct Case {
        const char* what;
        bool signUp;
        std::string email, password;
        AuthError expected;
    };
    for (const Case& c : std::vector<Case>{
             {"wrong password", false, "bob@example.com", "secret-2", AuthError::WrongPassword},
             {"unknown e-mail", false, "nobody@example.com", "secret-1", AuthError::UserNotFound},
             {"e-mail in use", true, "bob@example.com", "other-pass", AuthError::EmailAlreadyInUse},
             {"bad e-mail", true, "not-an-address", "secret-1", AuthError::InvalidEmail},
             {"weak password", true, "carl@example.com", "123", AuthError::WeakPassword},
         }) {
        SCOPED_TRACE(c.what);
        // One table serves both calls, and the signUp flag picks which of them has to refuse.
        auto task = c.signUp ? auth->CreateUserWithEmailAndPasswordAsync(c.email, c.password)
                             : auth->SignInWithEmailAndPasswordAsync(c.email, c.password);
        EXPECT_EQ(ErrorCodeOf(task), int(c.expected));
        EXPECT_TRUE(task.IsFaulted());
        EXPECT_FALSE(auth->CurrentUser()) << "a refused sign-in signs nobody in";
    }
    EXPECT_EQ(AuthErrorName(AuthError::WrongPassword), "WrongPassword");
    EXPECT_EQ(AuthErrorName(AuthError::EmailAlreadyInUse), "EmailAlreadyInUse");
}

// The second sign-in comes without a sign-out in between. It must open a new account and replace
// the current user, not return the first one.
TEST_P(AuthOnBackend, AnonymousSignInsAreDistinctAccounts) {
    FirebaseUser first = Value(auth->SignInAnonymouslyAsync());
    FirebaseUser second = Value(auth->SignInAnonymouslyAsync());
    EXPECT_TRUE(first.IsAnonymous());
    EXPECT_NE(first.UserId(), second.UserId());
    EXPECT_EQ(auth->CurrentUser()->UserId(), second.UserId());
}

TEST_P(AuthOnBackend, ProfileUpdateShowsInTheCurrentUser) {
    FirebaseUser user =
        Value(auth->CreateUserWithEmailAndPasswordAsync("dora@example.com", "secret-1"));
    // The update goes through the user object returned by sign-up, while the checks read it back
    // through auth, so both have to see the same profile.
    Value(user.UpdateUserProfileAsync({"Dora", "http://127.0.0.1/dora.png"}));
    ASSERT_TRUE(auth->CurrentUser());
    EXPECT_EQ(auth->CurrentUser()->DisplayName(), "Dora");
    EXPECT_EQ(auth->CurrentUser()->PhotoUrl(), "http://127.0.0.1/dora.png");

    auth->SignOut();
    FirebaseUser again =
        Value(auth->SignInWithEmailAndPasswordAsync("dora@example.com", "secret-1"));
    EXPECT_EQ(again.DisplayName(), "Dora") << "the name is kept by the backend";

    auth->SignOut();
    // The user object outlives its session: it still holds Dora's data, but an update through it
    // after the sign-out fails because nobody is signed in.
    EXPECT_EQ(ErrorCodeOf(again.UpdateUserProfileAsync({"Nope", ""})),
              int(AuthError::NoSignedInUser));
}

TEST_P(AuthOnBackend, GoogleCredentialWithoutATokenIsRefusedAtOnce) {
    auto task = auth->SignInWithCredentialAsync(GoogleAuthProvider::GetCredential("", ""));
    EXPECT_EQ(ErrorCodeOf(task), int(AuthError::InvalidCredential));
}

// The refusal has the same code as an empty token on both backends, and it leaves no user behind.
TEST_P(AuthOnBackend, ForgedGoogleTokenIsRefused) {
    // Well-formed, but signed with a key the identity service never had.
    std::string forged =
        "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJodHRwczovL2FjY291bnRzLmdvb2dsZS5jb20iLCJl"
        "bWFpbCI6ImV2ZUBleGFtcGxlLmNvbSIsImV4cCI6NDEwMjQ0NDgwMH0.c2lnbmF0dXJlLW5vdC12YWxpZA";
    auto task = auth->SignInWithCredentialAsync(GoogleAuthProvider::GetCredential(forged, ""));
    EXPECT_EQ(ErrorCodeOf(task), int(AuthError::InvalidCredential));
    EXPECT_FALSE(auth->CurrentUser());
}

// The strings go unchanged to the CloudBackendStage constructor, so a new backend name has to be
// known there too.
INSTANTIATE_TEST_SUITE_P(Backends, AuthOnBackend, ::testing::Values("local", "remote"));

// The stage's folder is searched for three strings. Finding the e-mail proves that the right files
// were read, without which the missing password would prove nothing. "$argon2id$" is the prefix of
// an encoded Argon2id hash, so the password is stored in hashed form.
TEST(FirebaseAuthLocal, StoredPasswordIsNotInTheStoreFile) {
    sdktest::CloudBackendStage stage("local");
    auto* auth = FirebaseAuth::GetAuth(stage.Client("player"));
    Value(auth->CreateUserWithEmailAndPasswordAsync("erin@example.com", "plain-text-pass"));
    std::string bytes;
    // All entries directly in the folder are joined, so the test does not depend on the name of
    // the store file. Subfolders are not entered.
    for (auto& entry : std::filesystem::directory_iterator(stage.Options().DataFolder))
        bytes += ReadAll(entry.path());
    EXPECT_NE(bytes.find("erin@example.com"), std::string::npos) << "the store was read";
    EXPECT_EQ(bytes.find("plain-text-pass"), std::string::npos);
    EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

// This runs outside the parameterised suite because it needs an address without a server. The
// failure must be told apart from a refusal such as an unknown account, which has its own code.
TEST(FirebaseAuthRemote, UnreachableServerIsANetworkError) {
    AppOptions options;
    options.CloudUrl = "http://127.0.0.1:1/"; // nothing listens on port 1
    auto* auth = FirebaseAuth::GetAuth(FirebaseApp::Create(options, "offline"));
    auto task = auth->SignInWithEmailAndPasswordAsync("ann@example.com", "secret-1");
    EXPECT_EQ(ErrorCodeOf(task), int(AuthError::NetworkRequestFailed));
}
