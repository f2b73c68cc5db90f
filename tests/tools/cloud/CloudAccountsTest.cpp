/*
 * Sends account requests to the cloud server over HTTP and checks the status, the JSON fields and
 * the exact error names that come back. A sign-up yields a user id, an ID token and a refresh
 * token, and later requests pass these back to read, update or renew. The Google tests take two
 * steps: one request issues an identity token, which IdpBody then wraps for the sign-in request.
 * Tests about an existing account create it first, since accounts live in the server's own state.
 */
#include "CloudFixture.h"

#include "tools/cloud/Jwt.h"

namespace cloud::test {
namespace {

class CloudAccounts : public CloudFixture {};

TEST_F(CloudAccounts, SignUpAnswersTokensAndTheNewUserId) {
    // The address goes in with capitals and must come back in lower case, both in the answer and
    // in the token.
    HttpResponse r = SignUp("Ann@Example.com", "secret-1");
    ASSERT_EQ(r.status, 200) << r.body;
    auto j = r.Json();
    EXPECT_EQ(j["email"], "ann@example.com");
    // The lifetime is a string of digits; a JSON number 3600 would not compare equal.
    EXPECT_EQ(j["expiresIn"], "3600");
    EXPECT_FALSE(j["refreshToken"].get<std::string>().empty());
    auto claims = VerifyJwt(j["idToken"].get<std::string>(), kTestTokenKeyBytes, 0);
    // Fatal, because the claims below mean nothing unless the signature holds.
    ASSERT_EQ(claims.check, JwtCheck::Valid);
    // The user id is carried twice, as user_id and as sub, and both must match the answer's
    // localId.
    EXPECT_EQ(claims.claims["user_id"], j["localId"]);
    EXPECT_EQ(claims.claims["sub"], j["localId"]);
    EXPECT_EQ(claims.claims["email"], "ann@example.com");
    EXPECT_EQ(claims.claims["iss"], "https://securetoken.google.com/tuoluo");
    EXPECT_EQ(claims.claims["aud"], "tuoluo");
    EXPECT_GT(claims.claims["exp"].get<int64_t>(), claims.claims["iat"].get<int64_t>());
}

// Signs in with different capitals than at sign-up, so the lookup must ignore case too.
TEST_F(CloudAccounts, SignInWithTheRightPasswordGivesTheSameUser) {
    SignedIn ann = NewUser("ann@example.com", "secret-1");
    HttpResponse r = Post("/v1/accounts:signInWithPassword",
                          {{"email", "ANN@example.com"}, {"password", "secret-1"}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.Json()["localId"], ann.uid);
    EXPECT_EQ(r.Json()["registered"], true);
}

// Runs a table of bad requests against one existing account. That account is what makes a wrong
// password differ from an unknown address, and what the EMAIL_EXISTS cases collide with, even when
// written in capitals.
TEST_F(CloudAccounts, RefusalsCarryTheAccountErrorNames) {
    NewUser("ann@example.com", "secret-1");
    // The message is compared in full, including any detail after the colon, such as the name of
    // the field with the wrong type.
    struct Case {
        const char* endpoint;
        nlohmann::json body;
        const char* message;
    } cases[] = {
        {"signInWithPassword",
         {{"email", "ann@example.com"}, {"password", "wrong-pw"}},
         "INVALID_PASSWORD"},
        {"signInWithPassword",
         {{"email", "bob@example.com"}, {"password", "secret-1"}},
         "EMAIL_NOT_FOUND"},
        {"signInWithPassword", {{"email", "ann@example.com"}}, "MISSING_PASSWORD"},
        {"signInWithPassword",
         {{"email", "not-an-email"}, {"password", "secret-1"}},
         "INVALID_EMAIL"},
        {"signUp", {{"email", "ann@example.com"}, {"password", "other-pw"}}, "EMAIL_EXISTS"},
        {"signUp", {{"email", "ANN@EXAMPLE.COM"}, {"password", "other-pw"}}, "EMAIL_EXISTS"},
        {"signUp", {{"email", "no at sign"}, {"password", "secret-1"}}, "INVALID_EMAIL"},
        {"signUp", {{"email", "a@b"}, {"password", "secret-1"}}, "INVALID_EMAIL"},
        {"signUp",
         {{"email", "carl@example.com"}, {"password", "12345"}},
         "WEAK_PASSWORD : Password should be at least 6 characters"},
        {"signUp", {{"email", "carl@example.com"}}, "MISSING_PASSWORD"},
        {"signUp", {{"email", 5}, {"password", "secret-1"}}, "INVALID_ARGUMENT : email"},
        {"update", {{"idToken", {1, 2}}}, "INVALID_ARGUMENT : idToken"},
    };
    // "12345" is one character short of the minimum of six, and "a@b" is refused although it has
    // an at sign. A number or a list in place of text must give a clean 400, not a server error.
    for (const auto& c : cases) {
        HttpResponse r = Post(std::string("/v1/accounts:") + c.endpoint, c.body);
        EXPECT_EQ(r.status, 400) << c.endpoint << " " << c.body.dump();
        EXPECT_EQ(r.ErrorMessage(), c.message) << c.endpoint << " " << c.body.dump();
        // The status is repeated inside the JSON body, for clients that read only that.
        EXPECT_EQ(r.Json()["error"]["code"], 400);
    }
}

// Without an address and a password the request is no error: it makes an account with an id but no
// address.
TEST_F(CloudAccounts, AnEmptySignUpMakesAnAnonymousAccount) {
    HttpResponse r = Post("/v1/accounts:signUp", {{"returnSecureToken", true}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_FALSE(r.Json()["localId"].get<std::string>().empty());
    // The address is present as an empty string; a field left out would read as null and fail
    // here.
    EXPECT_EQ(r.Json()["email"], "");
}

// The endpoint takes its arguments both as a form, used first, and as JSON, used for the refused
// token.
TEST_F(CloudAccounts, RefreshGivesANewIdTokenForTheSameUser) {
    SignedIn ann = NewUser("ann@example.com");
    // The token is URL-encoded because characters such as + or & would change their meaning in a
    // form body.
    HttpResponse r = http.Request("POST", Url("/v1/token"),
                                  "grant_type=refresh_token&refresh_token=" +
                                      testing::UrlEncode(ann.refreshToken),
                                  {"Content-Type: application/x-www-form-urlencoded"});
    ASSERT_EQ(r.status, 200) << r.body;
    auto j = r.Json();
    EXPECT_EQ(j["user_id"], ann.uid);
    // The refresh token is not replaced on use, so a client can keep the one it has.
    EXPECT_EQ(j["refresh_token"], ann.refreshToken);
    // Reading the user's own record shows that the new token is accepted, not just well formed.
    EXPECT_EQ(Get("users/" + ann.uid, j["id_token"]).status, 200);

    // One added character makes the token unknown to the server.
    HttpResponse bad = Post(
        "/v1/token", {{"grant_type", "refresh_token"}, {"refresh_token", ann.refreshToken + "x"}});
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.ErrorMessage(), "INVALID_REFRESH_TOKEN");
}

// No request here names a user id: the server takes the user from the ID token.
TEST_F(CloudAccounts, LookupAndUpdateWorkOnTheTokensUser) {
    SignedIn ann = NewUser("ann@example.com");
    HttpResponse u = Post("/v1/accounts:update", {{"idToken", ann.idToken},
                                                  {"displayName", "Ann"},
                                                  {"photoUrl", "http://pics/ann.png"},
                                                  {"returnSecureToken", true}});
    ASSERT_EQ(u.status, 200) << u.body;
    EXPECT_EQ(u.Json()["displayName"], "Ann");
    HttpResponse l = Post("/v1/accounts:lookup", {{"idToken", ann.idToken}});
    ASSERT_EQ(l.status, 200) << l.body;
    // Lookup answers with a list of users, even for the single one that the token names.
    auto user = l.Json()["users"][0];
    EXPECT_EQ(user["localId"], ann.uid);
    EXPECT_EQ(user["email"], "ann@example.com");
    EXPECT_EQ(user["displayName"], "Ann");
    EXPECT_EQ(user["photoUrl"], "http://pics/ann.png");

    // An attribute is cleared by naming it in a list; it then reads as an empty string.
    HttpResponse cleared =
        Post("/v1/accounts:update", {{"idToken", ann.idToken}, {"deleteAttribute", {"PHOTO_URL"}}});
    EXPECT_EQ(cleared.Json()["photoUrl"], "");
    EXPECT_EQ(Post("/v1/accounts:lookup", {{"idToken", "nonsense"}}).ErrorMessage(),
              "INVALID_ID_TOKEN");
    // A password cannot be changed through update. The sign-in with the old password below shows
    // that the refused request changed nothing.
    HttpResponse password =
        Post("/v1/accounts:update", {{"idToken", ann.idToken}, {"password", "new-password"}});
    EXPECT_EQ(password.status, 400);
    EXPECT_EQ(Post("/v1/accounts:signInWithPassword",
                   {{"email", "ann@example.com"}, {"password", "secret-1"}})
                  .status,
              200);
}

// Clients set up for an emulator put the service's host name in front of the path. Sign-up,
// sign-in and refresh must work in that form and agree on the user, and a key in the query must do
// no harm.
TEST_F(CloudAccounts, EmulatorPathPrefixesReachTheSameEndpoints) {
    HttpResponse up = Post("/identitytoolkit.googleapis.com/v1/accounts:signUp",
                           {{"email", "ann@example.com"}, {"password", "secret-1"}});
    ASSERT_EQ(up.status, 200) << up.body;
    HttpResponse in = Post("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=k",
                           {{"email", "ann@example.com"}, {"password", "secret-1"}});
    EXPECT_EQ(in.Json()["localId"], up.Json()["localId"]);
    HttpResponse t =
        Post("/securetoken.googleapis.com/v1/token",
             {{"grant_type", "refresh_token"}, {"refresh_token", up.Json()["refreshToken"]}});
    EXPECT_EQ(t.status, 200) << t.body;
    EXPECT_EQ(t.Json()["user_id"], up.Json()["localId"]);
}

// postBody is a form-encoded string inside the JSON body. The token needs no escaping there, as a
// JWT consists only of base64url characters and dots.
std::string IdpBody(const std::string& token) {
    return nlohmann::json{{"postBody", "id_token=" + token + "&providerId=google.com"},
                          {"requestUri", "http://localhost"},
                          {"returnSecureToken", true}}
        .dump();
}

TEST_F(CloudAccounts, GoogleTokenSignsInTheSameAccountEveryTime) {
    HttpResponse token =
        Post("/v1/idp/google:token",
             {{"email", "gina@example.com"}, {"displayName", "Gina"}, {"audience", kWebClientId}});
    ASSERT_EQ(token.status, 200) << token.body;
    std::string jwt = token.Json()["idToken"];
    // Cuts out the middle part of the token: "h.p.s" becomes "p.s" here and "p" on the next line,
    // which decodes it to read the claims.
    auto parts = jwt.substr(jwt.find('.') + 1);
    auto claims = nlohmann::json::parse(*Base64UrlDecode(parts.substr(0, parts.find('.'))));
    EXPECT_EQ(claims["iss"], "https://accounts.google.com");
    EXPECT_EQ(claims["aud"], kWebClientId);
    EXPECT_EQ(claims["email_verified"], true);
    EXPECT_EQ(claims["sub"].get<std::string>().size(), 21u);

    // Goes through http.Request because IdpBody has already turned the body into text.
    HttpResponse first = http.Request("POST", Url("/v1/accounts:signInWithIdp"), IdpBody(jwt),
                                      {"Content-Type: application/json"});
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.Json()["email"], "gina@example.com");
    EXPECT_EQ(first.Json()["displayName"], "Gina");
    EXPECT_EQ(first.Json()["isNewUser"], true);

    // Asks for a second token, so the account must be recognised by what the token says, not by
    // the token text itself.
    HttpResponse again =
        Post("/v1/idp/google:token",
             {{"email", "gina@example.com"}, {"displayName", "Gina"}, {"audience", kWebClientId}});
    HttpResponse second =
        http.Request("POST", Url("/v1/accounts:signInWithIdp"), IdpBody(again.Json()["idToken"]),
                     {"Content-Type: application/json"});
    // Same user id, and no longer reported as new.
    EXPECT_EQ(second.Json()["localId"], first.Json()["localId"]);
    EXPECT_EQ(second.Json()["isNewUser"], false);
}

// Tries three tokens that each fail for one reason: the first was issued by the server but for
// another client, the other two have the right claims but the wrong signing key.
TEST_F(CloudAccounts, GoogleTokensOfAnotherAudienceOrKeyAreRefused) {
    HttpResponse wrongAudience = Post(
        "/v1/idp/google:token",
        {{"email", "gina@example.com"}, {"displayName", "Gina"}, {"audience", "other-client"}});
    // The expiry lies far ahead, so only the key can be the cause of the refusal.
    std::string foreign = SignJwt({{"iss", "https://accounts.google.com"},
                                   {"aud", kWebClientId},
                                   {"sub", "100000000000000000001"},
                                   {"email", "gina@example.com"},
                                   {"exp", 4102444800}},
                                  "some other identity key, 32 bytes+");
    // A token signed with the server's session key is not an identity token either.
    std::string sessionKeyed = SignJwt({{"iss", "https://accounts.google.com"},
                                        {"aud", kWebClientId},
                                        {"sub", "100000000000000000001"},
                                        {"email", "gina@example.com"},
                                        {"exp", 4102444800}},
                                       kTestTokenKeyBytes);
    // All three get the same answer, which does not tell the caller which check failed.
    for (const std::string& jwt :
         {wrongAudience.Json()["idToken"].get<std::string>(), foreign, sessionKeyed}) {
        HttpResponse r = http.Request("POST", Url("/v1/accounts:signInWithIdp"), IdpBody(jwt),
                                      {"Content-Type: application/json"});
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.ErrorMessage(), "INVALID_IDP_RESPONSE");
    }
}

// The Google token is valid and for the right client, but its address already belongs to an
// account with a password. The server refuses it and neither links the two nor makes a second
// account.
TEST_F(CloudAccounts, GoogleSignInDoesNotTakeOverAPasswordAccount) {
    SignedIn ann = NewUser("ann@example.com");
    HttpResponse token =
        Post("/v1/idp/google:token",
             {{"email", "ann@example.com"}, {"displayName", "Ann"}, {"audience", kWebClientId}});
    HttpResponse r =
        http.Request("POST", Url("/v1/accounts:signInWithIdp"), IdpBody(token.Json()["idToken"]),
                     {"Content-Type: application/json"});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.ErrorMessage(), "EMAIL_EXISTS");
}

} // namespace
} // namespace cloud::test
