/*
 * Drives the database part of the server over HTTP: records under users/, entries under ranking/,
 * and event streams on both. A test signs up fresh accounts, writes with Patch, and reads back
 * with Get or waits for events on an EventStream. The refusal tests first store a known record,
 * then try bad requests, and at the end compare the stored data with the original, because a
 * refusal status alone would not show that nothing was written. Each test gets its own server and
 * data directory from CloudFixture, so accounts with the same address in different tests do not
 * collide.
 */
#include "CloudFixture.h"

#include "tools/cloud/ApiError.h"
#include "tools/cloud/Jwt.h"

namespace cloud::test {
namespace {

class CloudDatabase : public CloudFixture {};

// A full, valid user record. HasTuoLuo holds 4 twice on purpose of comparison: a store that
// treated the list as a set would not read back equal. The uid must have at least one character
// for substr to give a name, and Coin 120 is searched for in answers by a later test.
nlohmann::json Record(const std::string& uid, int kills) {
    return {{"UserId", uid},
            {"UserName", "player " + uid.substr(0, 4)},
            {"HeadImage", ""},
            {"HeadId", 3},
            {"NationId", 51},
            {"Kills", kills},
            {"Coin", 120},
            {"Level", 2},
            {"Exp", 300},
            {"SelectTL", 1},
            {"HasTuoLuo", {1, 4, 4}}};
}

// A ranking entry has fewer members than a user record; Coin, for one, is refused under ranking/.
nlohmann::json RankingEntry(const std::string& uid, int kills) {
    return {{"UserId", uid},   {"UserName", "p"}, {"HeadId", 1},
            {"HeadImage", ""}, {"NationId", 7},   {"Kills", kills}};
}

TEST_F(CloudDatabase, ARecordWrittenMemberByMemberReadsBackWhole) {
    SignedIn ann = NewUser("ann@example.com");
    // A path with nothing stored answers 200-style JSON null as its body, not an error text.
    ASSERT_EQ(Get("users/" + ann.uid, ann.idToken).body, "null");
    HttpResponse w = Patch("users/" + ann.uid, ann.idToken, Record(ann.uid, 4));
    ASSERT_EQ(w.status, 200) << w.body;
    ASSERT_EQ(Patch("users/" + ann.uid, ann.idToken, {{"TimeBombAmount", 2}}).status, 200);
    ASSERT_EQ(Patch("users/" + ann.uid, ann.idToken, {{"Level", 3}, {"Exp", 5}}).status, 200);

    // Each patch replaces or adds just the members it names, so the expected record is the first
    // one with TimeBombAmount added and Level and Exp overwritten.
    nlohmann::json expected = Record(ann.uid, 4);
    expected["TimeBombAmount"] = 2;
    expected["Level"] = 3;
    expected["Exp"] = 5;
    HttpResponse r = Get("users/" + ann.uid, ann.idToken);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.Json(), expected);
    // A path may go below the record, to a list or a single number, and the answer is then that
    // bare value.
    EXPECT_EQ(Get("users/" + ann.uid + "/HasTuoLuo", ann.idToken).Json(),
              nlohmann::json({1, 4, 4}));
    EXPECT_EQ(Get("users/" + ann.uid + "/Kills", ann.idToken).body, "4");
}

TEST_F(CloudDatabase, RankingQueryAnswersTheTwentyHighestKillsInOrder) {
    std::vector<SignedIn> players;
    for (int i = 0; i < 25; ++i) {
        players.push_back(NewUser("p" + std::to_string(i) + "@example.com"));
        int kills = (i * 7) % 25; // every count 0..24 once, in mixed order
        ASSERT_EQ(Patch("ranking/" + players.back().uid, players.back().idToken,
                        RankingEntry(players.back().uid, kills))
                      .status,
                  200);
    }
    // orderBy takes a JSON string, so the quotes around Kills travel as %22. limitToLast keeps the
    // high end of the ascending order.
    HttpResponse r = Get("ranking", players[0].idToken, "&orderBy=%22Kills%22&limitToLast=20");
    ASSERT_EQ(r.status, 200) << r.body;
    // The answer's members come in ascending order of kills, as the client receives them.
    auto ordered = nlohmann::ordered_json::parse(r.body);
    // ordered_json keeps the members in the order of the text; plain nlohmann::json would sort
    // them by uid and hide a wrong order.
    ASSERT_EQ(ordered.size(), 20u);
    // The counts are 0 to 24, so the twenty highest run from 5 to 24 and the lowest of them comes
    // first.
    int expected = 5;
    for (const auto& [uid, entry] : ordered.items()) {
        EXPECT_EQ(entry["Kills"], expected++);
        EXPECT_EQ(entry["UserId"], uid);
    }
}

TEST_F(CloudDatabase, AStreamReportsAnotherClientsRankingWrite) {
    SignedIn ann = NewUser("ann@example.com");
    SignedIn bob = NewUser("bob@example.com");
    ASSERT_EQ(Patch("ranking/" + ann.uid, ann.idToken, RankingEntry(ann.uid, 3)).status, 200);

    testing::EventStream stream(
        DbUrl("ranking", ann.idToken, "&orderBy=%22Kills%22&limitToLast=20"));
    // The first put carries the state at the time of opening. It must arrive before Bob writes, or
    // his entry could already be part of it and the later check would prove nothing.
    auto first = stream.WaitFor([](const testing::ServerEvent& e) { return e.name == "put"; }, 20);
    ASSERT_TRUE(first);
    auto initial = nlohmann::json::parse(first->data);
    EXPECT_EQ(initial["path"], "/");
    EXPECT_EQ(initial["data"][ann.uid]["Kills"], 3);
    EXPECT_FALSE(initial["data"].contains(bob.uid));

    ASSERT_EQ(Patch("ranking/" + bob.uid, bob.idToken, RankingEntry(bob.uid, 9)).status, 200);
    auto changed = stream.WaitFor(
        [&](const testing::ServerEvent& e) {
            // The name is tested first, so only the data of put events is parsed; parse throws on
            // text that is not JSON.
            return e.name == "put" && nlohmann::json::parse(e.data)["data"].contains(bob.uid);
        },
        20);
    ASSERT_TRUE(changed);
    // The second put holds the query's result with both players, not just the entry that changed,
    // so Ann's old count is in it as well.
    auto data = nlohmann::json::parse(changed->data)["data"];
    EXPECT_EQ(data[bob.uid]["Kills"], 9);
    EXPECT_EQ(data[ann.uid]["Kills"], 3);
}

TEST_F(CloudDatabase, AStreamOfOnesOwnRecordReportsAWriteFromAnotherDevice) {
    SignedIn ann = NewUser("ann@example.com");
    SignedIn bob = NewUser("bob@example.com");
    testing::EventStream stream(DbUrl("users/" + ann.uid, ann.idToken));
    auto first = stream.WaitFor([](const testing::ServerEvent& e) { return e.name == "put"; }, 20);
    ASSERT_TRUE(first);
    // Ann has written nothing yet, so the stream opens with null.
    EXPECT_EQ(nlohmann::json::parse(first->data)["data"], nullptr);

    // Bob's write to his own record must not reach Ann's stream. Kills is used here and nowhere
    // else in this test, which makes it a marker for the check at the end.
    ASSERT_EQ(Patch("users/" + bob.uid, bob.idToken, {{"Kills", 1}}).status, 200);
    HttpClient secondDevice;
    ASSERT_EQ(
        secondDevice.Request("PATCH", DbUrl("users/" + ann.uid, ann.idToken), R"({"Coin": 77})")
            .status,
        200);
    // Here the data is compared as a whole: Coin is the only member Ann has stored.
    auto changed = stream.WaitFor(
        [](const testing::ServerEvent& e) {
            return e.name == "put" &&
                   nlohmann::json::parse(e.data)["data"] == nlohmann::json{{"Coin", 77}};
        },
        20);
    EXPECT_TRUE(changed);
    // Bob's write was finished before the Coin write began, so a stray event about it had its
    // chance to arrive by now.
    for (const auto& e : stream.Events())
        EXPECT_EQ(e.data.find("\"Kills\""), std::string::npos);
}

TEST_F(CloudDatabase, AStreamOfAForeignRecordIsRefused) {
    SignedIn ann = NewUser("ann@example.com");
    SignedIn bob = NewUser("bob@example.com");
    // The Accept header asks for a stream, yet a refusal comes as an ordinary response, so a plain
    // request is used to read its status and message.
    HttpResponse r = http.Request("GET", DbUrl("users/" + ann.uid, bob.idToken), {},
                                  {"Accept: text/event-stream"});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.ErrorMessage(), "PERMISSION_DENIED");
}

TEST_F(CloudDatabase, ASecondUserCanNeitherReadNorChangeTheFirstUsersRecord) {
    SignedIn ann = NewUser("ann@example.com");
    SignedIn bob = NewUser("bob@example.com");
    ASSERT_EQ(Patch("users/" + ann.uid, ann.idToken, Record(ann.uid, 4)).status, 200);
    ASSERT_EQ(Patch("ranking/" + ann.uid, ann.idToken, RankingEntry(ann.uid, 4)).status, 200);

    // A null body marks a request without one. The attempts come at Ann's data directly, from a
    // parent path, through a child key holding a slash or "..", and from the root.
    struct Attempt {
        std::string method, path;
        nlohmann::json body;
    } attempts[] = {
        {"GET", "users/" + ann.uid, nullptr},
        {"GET", "users", nullptr},
        {"GET", "users/" + ann.uid + "/Coin", nullptr},
        {"PATCH", "users/" + ann.uid, {{"Coin", 999999}}},
        {"PATCH", "users", {{ann.uid + "/Coin", 999999}}},
        {"PATCH", "users/" + bob.uid, {{"Coin", 1}, {"../" + ann.uid + "/Coin", 2}}},
        {"PATCH", "ranking/" + ann.uid, {{"Kills", 999999}}},
        {"PATCH", "ranking", {{ann.uid, RankingEntry(ann.uid, 999999)}}},
        {"PATCH", "", {{"users/" + ann.uid + "/Coin", 999999}}},
    };
    for (const auto& a : attempts) {
        // An empty path stands for the root of the database.
        std::string url =
            a.path.empty() ? Url("/.json?auth=" + bob.idToken) : DbUrl(a.path, bob.idToken);
        HttpResponse r = http.Request(a.method, url, a.body.is_null() ? "" : a.body.dump(),
                                      {"Content-Type: application/json"});
        // Either status counts as a refusal: some attempts may fail as forbidden, others as
        // malformed.
        EXPECT_TRUE(r.status == 403 || r.status == 400)
            << a.method << " " << a.path << " " << r.status;
        // Ann's record has Coin 120, so this text in an answer would mean that her data was shown
        // to Bob.
        EXPECT_EQ(r.body.find("\"Coin\":120"), std::string::npos) << a.method << " " << a.path;
    }
    EXPECT_EQ(Get("users/" + ann.uid, ann.idToken).Json(), Record(ann.uid, 4));
    EXPECT_EQ(Get("ranking/" + ann.uid, ann.idToken).Json(), RankingEntry(ann.uid, 4));
    // One attempt paired a valid Coin for Bob with a path into Ann's record; the valid half must
    // not have been stored either.
    EXPECT_EQ(Get("users/" + bob.uid, bob.idToken).body, "null");
    // Reading the ranking is everyone's right.
    EXPECT_EQ(Get("ranking/" + ann.uid, bob.idToken).Json(), RankingEntry(ann.uid, 4));
}

TEST_F(CloudDatabase, MissingTamperedAndExpiredTokensAreRefused) {
    SignedIn ann = NewUser("ann@example.com");
    SignedIn bob = NewUser("bob@example.com");
    ASSERT_EQ(Patch("users/" + ann.uid, ann.idToken, Record(ann.uid, 4)).status, 200);

    // Bob's token with Ann's id put into the claims: the signature no longer holds.
    std::string claims = bob.idToken.substr(bob.idToken.find('.') + 1);
    // Cut off the signature, leaving only the encoded claims.
    claims = claims.substr(0, claims.find('.'));
    auto body = nlohmann::json::parse(*Base64UrlDecode(claims));
    body["user_id"] = ann.uid;
    body["sub"] = ann.uid;
    // Bob's header and signature stay as they were; rfind keeps the last dot with the signature.
    std::string tampered = bob.idToken.substr(0, bob.idToken.find('.') + 1) +
                           Base64UrlEncode(body.dump()) +
                           bob.idToken.substr(bob.idToken.rfind('.'));
    // The header claims that no algorithm is used, and the signature after the last dot is empty.
    std::string unsigned_ =
        Base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." + Base64UrlEncode(body.dump()) + ".";
    // This changes body only after the two tokens above have copied it. The expired token is
    // signed with the server's own key and names Ann, so its age, ten seconds past the end, is the
    // one thing wrong with it.
    body["exp"] = NowMs() / 1000 - 10;
    std::string expired = SignJwt(body, kTestTokenKeyBytes);

    struct Case {
        std::string token;
        long status;
        const char* message;
    } cases[] = {
        {"", 401, "PERMISSION_DENIED"},      {"garbage", 401, "INVALID_ID_TOKEN"},
        {tampered, 401, "INVALID_ID_TOKEN"}, {unsigned_, 401, "INVALID_ID_TOKEN"},
        {expired, 401, "TOKEN_EXPIRED"},
    };
    for (const auto& c : cases) {
        // The path is Ann's own record, and the altered claims name Ann, so the refusal has to
        // come from the token and not from the path.
        HttpResponse read = Get("users/" + ann.uid, c.token);
        EXPECT_EQ(read.status, c.status) << c.message;
        EXPECT_EQ(read.ErrorMessage(), c.message);
        HttpResponse write = Patch("users/" + ann.uid, c.token, {{"Coin", 999999}});
        EXPECT_EQ(write.status, c.status) << c.message;
    }
    EXPECT_EQ(Get("users/" + ann.uid, ann.idToken).Json(), Record(ann.uid, 4));
}

TEST_F(CloudDatabase, MalformedRecordsAreRefusedAndChangeNothing) {
    SignedIn ann = NewUser("ann@example.com");
    ASSERT_EQ(Patch("users/" + ann.uid, ann.idToken, Record(ann.uid, 4)).status, 200);
    // The cases cover wrong types, a fraction, a number beyond 32 bits (5000000000 is above
    // 4294967295), an overlong name, unknown members, a UserId that differs from the path, and
    // children below a number. One pairs a valid Coin with a bad Kills, to show that a patch is
    // not applied in part.
    struct Case {
        std::string path;
        nlohmann::json body;
    } cases[] = {
        {"users/" + ann.uid, {{"Kills", "many"}}},
        {"users/" + ann.uid, {{"Kills", 1.5}}},
        {"users/" + ann.uid, {{"Kills", 5000000000LL}}},
        {"users/" + ann.uid, {{"HasTuoLuo", {1, "two"}}}},
        {"users/" + ann.uid, {{"HasTuoLuo", 3}}},
        {"users/" + ann.uid, {{"UserName", std::string(200, 'x')}}},
        {"users/" + ann.uid, {{"Secret", 1}}},
        {"users/" + ann.uid, {{"UserId", "someone-else"}}},
        {"users/" + ann.uid, {{"Coin", 1}, {"Kills", "many"}}},
        {"ranking/" + ann.uid, {{"Coin", 5}}},
        {"ranking/" + ann.uid, {{"UserId", "someone-else"}, {"Kills", 5}}},
        {"users/" + ann.uid + "/Kills", {{"x", 1}}},
    };
    for (const auto& c : cases) {
        HttpResponse r = Patch(c.path, ann.idToken, c.body);
        EXPECT_EQ(r.status, 400) << c.path << " " << c.body.dump();
        // rfind with position 0 can match only at the start, so this tests for the prefix and
        // leaves the detail after it open.
        EXPECT_EQ(r.ErrorMessage().rfind("INVALID_DATA : ", 0), 0u) << r.body;
    }
    HttpResponse notJson = http.Request("PATCH", DbUrl("users/" + ann.uid, ann.idToken), "{oops",
                                        {"Content-Type: application/json"});
    EXPECT_EQ(notJson.status, 400);
    EXPECT_EQ(Get("users/" + ann.uid, ann.idToken).Json(), Record(ann.uid, 4));
    // Neither ranking case may leave an entry behind, although one of them had a valid Kills.
    EXPECT_EQ(Get("ranking/" + ann.uid, ann.idToken).body, "null");
}

TEST_F(CloudDatabase, OnePatchAtTheTopWritesTheRecordAndTheRankingEntryTogether) {
    SignedIn ann = NewUser("ann@example.com");
    // Sent to the root, a patch takes whole paths as keys, so one request can reach both trees.
    HttpResponse w = http.Request("PATCH", Url("/.json?auth=" + ann.idToken),
                                  nlohmann::json{{"users/" + ann.uid + "/Kills", 6},
                                                 {"ranking/" + ann.uid + "/Kills", 6},
                                                 {"ranking/" + ann.uid + "/UserId", ann.uid}}
                                      .dump());
    ASSERT_EQ(w.status, 200) << w.body;
    // The outer parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(Get("users/" + ann.uid, ann.idToken).Json(), (nlohmann::json{{"Kills", 6}}));
    EXPECT_EQ(Get("ranking/" + ann.uid, ann.idToken).Json(),
              (nlohmann::json{{"Kills", 6}, {"UserId", ann.uid}}));
    // All or nothing: one refused part keeps the other part out too.
    HttpResponse refused = http.Request(
        "PATCH", Url("/.json?auth=" + ann.idToken),
        nlohmann::json{{"users/" + ann.uid + "/Kills", 7}, {"ranking/" + ann.uid + "/Kills", "x"}}
            .dump());
    EXPECT_EQ(refused.status, 400);
    // Kills 7 was valid by itself, but the bad ranking value in the same patch keeps the stored 6.
    EXPECT_EQ(Get("users/" + ann.uid + "/Kills", ann.idToken).body, "6");
}

TEST_F(CloudDatabase, NullRemovesAChild) {
    SignedIn ann = NewUser("ann@example.com");
    ASSERT_EQ(Patch("users/" + ann.uid, ann.idToken, Record(ann.uid, 4)).status, 200);
    ASSERT_EQ(Patch("users/" + ann.uid, ann.idToken, {{"HeadImage", nullptr}}).status, 200);
    // The member is gone, not stored as null, so contains is the right question.
    EXPECT_FALSE(Get("users/" + ann.uid, ann.idToken).Json().contains("HeadImage"));
}

} // namespace
} // namespace cloud::test

namespace cloud::test {
namespace {

TEST_F(CloudDatabase, SilentPrintAnswersNoContentAndOtherMethodsAreRefused) {
    SignedIn ann = NewUser("ann@example.com");
    HttpResponse w = http.Request("PATCH", DbUrl("users/" + ann.uid, ann.idToken, "&print=silent"),
                                  R"({"Kills": 2})");
    // print=silent drops the answer's body, not the write: the final read finds the 2 from this
    // patch, and not the 9 from the refused methods.
    EXPECT_EQ(w.status, 204);
    EXPECT_EQ(w.body, "");
    EXPECT_EQ(Get("users/" + ann.uid, ann.idToken, "&print=silent").status, 204);
    for (const char* method : {"PUT", "DELETE", "POST"}) {
        HttpResponse r =
            http.Request(method, DbUrl("users/" + ann.uid, ann.idToken), R"({"Kills": 9})");
        EXPECT_EQ(r.status, 405) << method;
        EXPECT_EQ(r.ErrorMessage(), "METHOD_NOT_ALLOWED");
    }
    EXPECT_EQ(Get("users/" + ann.uid + "/Kills", ann.idToken).body, "2");
}

// Tokens last 3 seconds and keep-alives come every second, so a stream lives long enough to show a
// keep-alive and then outlives its token within the test.
class ShortTokens : public CloudFixture {
    void SetUp() override {
        env.push_back({"TUOLUO_CLOUD_ID_TOKEN_SECONDS", "3"});
        env.push_back({"TUOLUO_CLOUD_KEEP_ALIVE_SECONDS", "1"});
        StartServer();
    }
};

TEST_F(ShortTokens, AStreamKeepsAliveAndEndsWhenItsTokenExpires) {
    SignedIn ann = NewUser("ann@example.com");
    testing::EventStream stream(DbUrl("users/" + ann.uid, ann.idToken));
    EXPECT_TRUE(stream.WaitFor([](const auto& e) { return e.name == "keep-alive"; }, 20));
    auto revoked = stream.WaitFor([](const auto& e) { return e.name == "auth_revoked"; }, 20);
    ASSERT_TRUE(revoked);
    std::vector<std::string> names;
    for (const auto& e : stream.Events())
        names.push_back(e.name);
    // The order matters as much as the names: the state comes first, and nothing follows the
    // revocation.
    EXPECT_EQ(names.front(), "put");
    EXPECT_EQ(names.back(), "auth_revoked");
}

} // namespace
} // namespace cloud::test
