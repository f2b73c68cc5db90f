/*
 * Runs the cloud server as a separate process and checks what can be seen from outside: HTTP
 * answers, the log, the files in the data folder and the exit status. Tests sign users up through
 * the fixture's helpers, send requests, and in some cases stop the server with Terminate or Kill
 * and start it again to see what was kept. The two rate limit fixtures change env before they call
 * StartServer, because the limits are handed to the server through it. The durability test adds
 * writer threads that share atomics with the thread that does the killing.
 */
#include "CloudFixture.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace cloud::test {
namespace {

class CloudServerProcess : public CloudFixture {};

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(CloudServerProcess, TheStoredPasswordIsNotInTheDatabaseFiles) {
    const std::string password = "unmistakable-password-7731";
    NewUser("ann@example.com", password);
    // The server is stopped before its files are read, so the scan sees what it finally left on
    // disk.
    ASSERT_EQ(server->Terminate(), 0);
    size_t files = 0;
    // The whole folder is scanned and not just the database, because SQLite can keep recent pages
    // in side files next to it.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
        std::string bytes = ReadAll(entry.path().string());
        EXPECT_EQ(bytes.find(password), std::string::npos) << entry.path();
        ++files;
    }
    EXPECT_GE(files, 1u);
    std::string db = ReadAll(dataDir() + "/cloud.sqlite");
    // Finding the hash prefix proves the account did reach this file; without it, the search for
    // the password would also pass on an empty database.
    EXPECT_NE(db.find("$argon2id$"), std::string::npos);
    EXPECT_EQ(server->Log().find(password), std::string::npos);
}

TEST_F(CloudServerProcess, NoTokenOrPasswordReachesTheLog) {
    SignedIn ann = NewUser("ann@example.com", "logged-password-1");
    Get("users/" + ann.uid, ann.idToken);
    // This sign-in uses a wrong password. Both passwords begin with the same text, so one search
    // of the log covers the accepted and the refused one.
    Post("/v1/accounts:signInWithPassword",
         {{"email", "ann@example.com"}, {"password", "logged-password-2"}});
    std::string log = server->Log();
    // The status must follow directly after .json, so a query string written to the log would
    // break this match. It also shows that requests are logged at all.
    EXPECT_NE(log.find("GET /users/" + ann.uid + ".json 200"), std::string::npos) << log;
    // Searching for the first 40 characters also catches a token that was cut short in the log.
    EXPECT_EQ(log.find(ann.idToken.substr(0, 40)), std::string::npos);
    EXPECT_EQ(log.find(ann.refreshToken), std::string::npos);
    EXPECT_EQ(log.find("logged-password"), std::string::npos);
}

TEST_F(CloudServerProcess, EveryAcknowledgedWriteSurvivesSigkill) {
    constexpr int kWriters = 4;
    std::vector<SignedIn> users;
    for (int i = 0; i < kWriters; ++i)
        users.push_back(NewUser("w" + std::to_string(i) + "@example.com"));

    std::atomic<bool> stop{false};
    // Written by the writers while this thread watches them.
    std::vector<std::atomic<int>> acknowledged(kWriters);
    // -1 stands for no answer yet, since 0 is the number of the first write.
    for (auto& a : acknowledged)
        a = -1;
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        // The index is captured by value because the loop variable moves on; the rest is shared by
        // reference and must outlive the threads, which the join below ensures.
        writers.emplace_back([&, i] {
            HttpClient client;
            for (int n = 0; !stop && n < 100000; ++n) {
                // Coin is twice Kills in each patch, so a patch stored only in part would show
                // after the restart.
                HttpResponse r =
                    client.Request("PATCH", DbUrl("users/" + users[i].uid, users[i].idToken),
                                   nlohmann::json{{"Kills", n}, {"Coin", n * 2}}.dump(),
                                   {"Content-Type: application/json"});
                // Stopping at the first failure leaves at most one write per thread whose outcome
                // is unknown.
                if (r.status != 200) break;
                // Set only after a 200, so this holds the last write the server confirmed.
                acknowledged[i] = n;
            }
        });
    }
    // Kill in the middle of the burst, once every writer has had a few writes answered.
    for (int spins = 0; spins < 2000; ++spins) {
        bool all = true;
        for (int i = 0; i < kWriters; ++i)
            all = all && acknowledged[i] >= 20;
        if (all) break;
        // 2000 rounds of 5 ms bound the wait to about ten seconds; after that the kill goes ahead
        // even if a writer is behind.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The kill comes before the stop flag, so the writers are still sending when the process dies.
    server->Kill();
    stop = true;
    for (auto& t : writers)
        t.join();

    StartServer();
    for (int i = 0; i < kWriters; ++i) {
        const int acked = acknowledged[i];
        ASSERT_GE(acked, 0);
        HttpResponse r = Get("users/" + users[i].uid, users[i].idToken);
        ASSERT_EQ(r.status, 200) << r.body;
        // The write in flight at the kill may or may not have landed; none before it is lost.
        int kills = r.Json()["Kills"];
        // With 37 acknowledged, the stored count is 37, or 38 if the next write landed but its
        // answer was lost.
        EXPECT_GE(kills, acked);
        EXPECT_LE(kills, acked + 1);
        EXPECT_EQ(r.Json()["Coin"], kills * 2);
    }
}

TEST_F(CloudServerProcess, SigtermEndsTheServerCleanlyWithItsData) {
    SignedIn ann = NewUser("ann@example.com");
    ASSERT_EQ(Patch("users/" + ann.uid, ann.idToken, {{"Kills", 12}}).status, 200);
    // An open event stream is held during the shutdown, so a client that stays connected must not
    // keep the server from ending. Waiting for the first put makes sure the stream is live before
    // the signal.
    testing::EventStream stream(DbUrl("ranking", ann.idToken));
    ASSERT_TRUE(stream.WaitFor([](const testing::ServerEvent& e) { return e.name == "put"; }, 20));
    EXPECT_EQ(server->Terminate(), 0) << server->Log();
    EXPECT_NE(server->Log().find("tuoluo-cloud stopped"), std::string::npos);

    StartServer();
    EXPECT_EQ(Get("users/" + ann.uid + "/Kills", ann.idToken).body, "12");
    // Keys are kept in the data folder, so tokens stay valid across restarts.
    EXPECT_EQ(Post("/v1/accounts:lookup", {{"idToken", ann.idToken}}).status, 200);
}

class RateLimitedServer : public CloudFixture {
    void SetUp() override {
        // Only entries already in env are rewritten, and this has to happen before StartServer. At
        // 0.01 a minute a new attempt takes 100 minutes to earn, so the burst of 3 is not refilled
        // during the test.
        for (auto& [k, v] : env) {
            if (k == "TUOLUO_CLOUD_RATE_AUTH_BURST") v = "3";
            if (k == "TUOLUO_CLOUD_RATE_AUTH_PER_MINUTE") v = "0.01";
        }
        StartServer();
    }
};

TEST_F(RateLimitedServer, SignInAttemptsBeyondTheBurstAreRefused) {
    std::vector<long> statuses;
    for (int i = 0; i < 5; ++i) {
        // No account was created here, so attempts within the burst fail with 400, and 429 can
        // only come from the limit.
        HttpResponse r =
            Post("/v1/accounts:signInWithPassword",
                 {{"email", "ann@example.com"}, {"password", "guess-" + std::to_string(i)}});
        statuses.push_back(r.status);
        if (r.status == 429) EXPECT_EQ(r.ErrorMessage(), "TOO_MANY_ATTEMPTS_TRY_LATER");
    }
    EXPECT_EQ(statuses, (std::vector<long>{400, 400, 400, 429, 429}));
}

class RequestLimitedServer : public CloudFixture {
    void SetUp() override {
        for (auto& [k, v] : env) {
            if (k == "TUOLUO_CLOUD_RATE_REQUEST_BURST") v = "4";
            if (k == "TUOLUO_CLOUD_RATE_REQUESTS_PER_SECOND") v = "0.01";
        }
        // With a burst of 4 and 0.01 requests a second, one more request takes 100 seconds to
        // earn.
        StartServer();
    }
};

TEST_F(RequestLimitedServer, RequestsBeyondTheBurstAreRefused) {
    SignedIn ann = NewUser("ann@example.com");
    std::vector<long> statuses;
    for (int i = 0; i < 5; ++i)
        statuses.push_back(Get("users/" + ann.uid, ann.idToken).status);
    // The sign-up has already spent one of the four requests, which leaves three for the reads.
    EXPECT_EQ(statuses, (std::vector<long>{200, 200, 200, 429, 429}));
}

TEST_F(CloudServerProcess, AnalyticsUploadsAreCountedAndMalformedOnesRefused) {
    nlohmann::json events = nlohmann::json::array();
    for (int i = 0; i < 3; ++i)
        events.push_back({{"name", "level_start"}, {"level", i}});
    HttpResponse ok =
        Post("/v1/analytics:upload", {{"installId", "5b0e2c3a-1111-4222-8333-944445555666"},
                                      {"source", "firebase"},
                                      {"events", events}});
    ASSERT_EQ(ok.status, 200) << ok.body;
    EXPECT_EQ(ok.Json()["accepted"], 3);

    nlohmann::json tooMany = nlohmann::json::array();
    for (int i = 0; i < 501; ++i)
        tooMany.push_back({{"name", "e"}});
    // Each body has one fault: no JSON, no installId, an unknown source, an event that is no
    // object, 501 events, or too many bytes. The last is only blanks, so 413 rather than 400 shows
    // that size is judged before the content is parsed.
    struct Case {
        std::string body;
        long status;
    } cases[] = {
        {"not json", 400},
        {R"({"source": "firebase", "events": []})", 400},
        {R"({"installId": "x", "source": "other", "events": []})", 400},
        {R"({"installId": "x", "source": "umeng", "events": [1]})", 400},
        {nlohmann::json{{"installId", "x"}, {"source", "umeng"}, {"events", tooMany}}.dump(), 400},
        {std::string(1100 * 1024, ' '), 413},
    };
    for (const auto& c : cases) {
        HttpResponse r = http.Request("POST", Url("/v1/analytics:upload"), c.body,
                                      {"Content-Type: application/json"});
        EXPECT_EQ(r.status, c.status) << c.body.substr(0, 60);
        EXPECT_FALSE(r.ErrorMessage().empty()) << r.body.substr(0, 100);
    }
}

} // namespace
} // namespace cloud::test

namespace cloud::test {
namespace {

// Bodies nested a million deep would exhaust a request thread's stack inside the JSON library.
TEST_F(CloudServerProcess, DeeplyNestedBodiesAreRefusedAndTheServerLivesOn) {
    SignedIn ann = NewUser("ann@example.com");
    // 800,000 brackets stay below the 1100 KiB body refused with 413 above, so the depth has to
    // cause the 400. The second string has 60,000 and still fits in 64 KiB with its wrapping.
    std::string deep = std::string(400000, '[') + std::string(400000, ']');
    std::string within64k = std::string(30000, '[') + std::string(30000, ']');
    // The brackets are balanced and the bodies are valid JSON, so a parser without a depth limit
    // would accept them.
    struct Case {
        std::string url, method, body;
    } cases[] = {
        {Url("/v1/analytics:upload"), "POST",
         R"({"installId":"x","source":"umeng","events":[{"a":)" + deep + "}]}"},
        {DbUrl("users/" + ann.uid, ann.idToken), "PATCH", R"({"HasTuoLuo":)" + within64k + "}"},
        {Url("/v1/accounts:signUp"), "POST", R"({"email":)" + deep + "}"},
    };
    for (const auto& c : cases) {
        HttpResponse r = http.Request(c.method, c.url, c.body, {"Content-Type: application/json"});
        EXPECT_EQ(r.status, 400) << c.url;
    }
    // Brackets inside strings are text, not nesting.
    HttpResponse name =
        Patch("users/" + ann.uid, ann.idToken, {{"UserName", std::string(100, '[')}});
    EXPECT_EQ(name.status, 200) << name.body;
    EXPECT_EQ(Get("users/" + ann.uid + "/UserName", ann.idToken).Json(), std::string(100, '['));
}

} // namespace
} // namespace cloud::test
