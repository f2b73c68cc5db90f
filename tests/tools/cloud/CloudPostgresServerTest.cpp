/*
 * Runs two server processes on one PostgreSQL database and shows that they act as one service. The
 * single test writes through one server and looks through the other: accounts, sign-in, records,
 * access rules and live streams. It then replaces the first server and reads the old data through
 * the new process. SetUp starts the database before the servers, because they are given its
 * address on the command line.
 */
#include <gtest/gtest.h>

#include "tools/cloud/testing/HttpClient.h"
#include "tools/cloud/testing/PostgresCluster.h"
#include "tools/cloud/testing/ServerProcess.h"

#include <memory>

namespace cloud::test {
namespace {

using testing::HttpClient;
using testing::HttpResponse;

// Two server processes over one PostgreSQL database, as a deployment behind a load balancer.
class CloudPostgresServers : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Without PostgreSQL binaries the test is skipped, not failed, and why tells the reason.
        // GTEST_SKIP returns from SetUp, so no cluster or server is made and the test body does
        // not run.
        if (testing::PostgresCluster::FindBinaries(&why).empty()) {
            GTEST_SKIP() << "PostgreSQL deployment not tested: " << why;
        }
        cluster = std::make_unique<testing::PostgresCluster>();
        // Each server has a data directory of its own, so what they share can come only from the
        // database and the common key.
        for (auto* dir : {&dirA, &dirB}) {
            // Both processes must sign with the same keys to accept each other's tokens.
            testing::ServerOptions options{
                (*dir)->path() + "/data",
                {{"TUOLUO_CLOUD_TOKEN_KEY", "dGVzdC10b2tlbi1rZXktdGhhdC1pcy0zMi1ieXRlcyE="},
                 {"TUOLUO_CLOUD_THREADS", "8"}},
                {"--postgres", cluster->url()}};
            servers.push_back(std::make_unique<testing::ServerProcess>(options));
        }
    }

    std::string SignUp(size_t server, const std::string& email, std::string* uid) {
        HttpResponse r = http.PostJson(servers[server]->url() + "/v1/accounts:signUp",
                                       {{"email", email}, {"password", "secret-1"}});
        // The function returns a value, so ASSERT cannot be used; on failure the id and token may
        // come back empty.
        EXPECT_EQ(r.status, 200) << r.body;
        *uid = r.Json().value("localId", "");
        return r.Json().value("idToken", "");
    }
    std::string Db(size_t server, const std::string& path, const std::string& token,
                   const std::string& query = {}) {
        // The token goes in unencoded, which works because a JWT consists of base64url characters
        // and dots.
        return servers[server]->url() + "/" + path + ".json?auth=" + token + query;
    }

    // Members are destroyed in reverse order, so the servers go before their directories, and the
    // cluster goes last.
    std::unique_ptr<testing::PostgresCluster> cluster;
    std::unique_ptr<testing::TempDir> dirA = std::make_unique<testing::TempDir>();
    std::unique_ptr<testing::TempDir> dirB = std::make_unique<testing::TempDir>();
    std::vector<std::unique_ptr<testing::ServerProcess>> servers;
    HttpClient http;
};

TEST_F(CloudPostgresServers, AccountsRecordsAndStreamsAreSharedByBothServers) {
    std::string ann, bob;
    std::string annToken = SignUp(0, "ann@example.com", &ann);
    std::string bobToken = SignUp(1, "bob@example.com", &bob);
    // Ann signed up at server 0, yet server 1 must know that her address is taken.
    HttpResponse taken = http.PostJson(servers[1]->url() + "/v1/accounts:signUp",
                                       {{"email", "ann@example.com"}, {"password", "other-pw"}});
    EXPECT_EQ(taken.ErrorMessage(), "EMAIL_EXISTS");
    HttpResponse dup = http.PostJson(servers[1]->url() + "/v1/accounts:signInWithPassword",
                                     {{"email", "ann@example.com"}, {"password", "secret-1"}});
    ASSERT_EQ(dup.status, 200);
    // The same id from the other server shows that it found the same account and did not create a
    // second one.
    EXPECT_EQ(dup.Json()["localId"], ann);

    testing::EventStream stream(Db(1, "ranking", bobToken, "&orderBy=%22Kills%22&limitToLast=20"));
    // Take the opening state first, so that the put awaited below can only come from a later
    // change.
    ASSERT_TRUE(stream.WaitFor([](const testing::ServerEvent& e) { return e.name == "put"; }, 20));

    nlohmann::json entry = {{"UserId", ann}, {"UserName", "Ann"}, {"Kills", 8}};
    HttpResponse w = http.Request("PATCH", Db(0, "ranking/" + ann, annToken), entry.dump());
    ASSERT_EQ(w.status, 200) << w.body;
    HttpResponse u =
        http.Request("PATCH", Db(0, "users/" + ann, annToken), nlohmann::json{{"Coin", 40}}.dump());
    ASSERT_EQ(u.status, 200) << u.body;

    // Server B's stream hears of server A's write.
    auto changed = stream.WaitFor(
        [&](const testing::ServerEvent& e) {
            // With exceptions turned off, text that is not JSON gives a discarded value, which
            // is_object rejects. The second is_object check covers a put whose data is null.
            auto data = nlohmann::json::parse(e.data, nullptr, false);
            return e.name == "put" && data.is_object() && data["data"].is_object() &&
                   data["data"].contains(ann);
        },
        20);
    ASSERT_TRUE(changed);
    // Server 1 accepts a token signed by server 0 and sees the record written there.
    EXPECT_EQ(http.Request("GET", Db(1, "users/" + ann, annToken)).Json(),
              (nlohmann::json{{"Coin", 40}}));
    // The access rule holds across servers too: Bob may not read Ann's record.
    EXPECT_EQ(http.Request("GET", Db(1, "users/" + ann, bobToken)).status, 403);

    // Restarting a server loses nothing: the data lives in the database.
    servers[0]->Terminate();
    // The old process is ended explicitly beforehand, since this assignment creates the new object
    // before it destroys the old one. The key is the same, so tokens issued earlier stay valid.
    servers[0] = std::make_unique<testing::ServerProcess>(testing::ServerOptions{
        dirA->path() + "/data",
        {{"TUOLUO_CLOUD_TOKEN_KEY", "dGVzdC10b2tlbi1rZXktdGhhdC1pcy0zMi1ieXRlcyE="}},
        {"--postgres", cluster->url()}});
    // Db asks the new process for its address, and Bob's token from server 1 reads the entry
    // written before the restart.
    EXPECT_EQ(http.Request("GET", Db(0, "ranking/" + ann, bobToken)).Json(), entry);
}

} // namespace
} // namespace cloud::test
