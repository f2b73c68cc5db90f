/*
 * Holds both CloudStore implementations to one contract, covering accounts, refresh tokens, JSON
 * nodes and analytics. The test parameter picks the backend, SetUp opens it, and the tests then
 * talk to it only through the CloudStore interface. Node writes go through PatchNodes, which takes
 * a batch of patches and a validator; an empty string means stored, and other text is the reason
 * for refusing. Open can be called a second time to reach the same data, which the reopening test
 * relies on.
 */
#include <gtest/gtest.h>

#include "tools/cloud/CloudStore.h"
#include "tools/cloud/DatabaseRules.h"
#include "tools/cloud/testing/PostgresCluster.h"
#include "tools/cloud/testing/ServerProcess.h"

#include <memory>
#include <thread>

namespace cloud::test {
namespace {

using Json = nlohmann::json;

// The same behaviour on both stores: the SQLite file and a throwaway PostgreSQL cluster.
class CloudStoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgres") {
            std::string why;
            // The skip returns from SetUp with store still null, and GoogleTest then leaves out
            // the test body, so machines without PostgreSQL pass.
            if (testing::PostgresCluster::FindBinaries(&why).empty()) {
                GTEST_SKIP() << "PostgreSQL store not tested: " << why;
            }
            cluster = std::make_unique<testing::PostgresCluster>();
        }
        store = Open();
    }

    // Both branches lead to the same place on each call, the running cluster or the file in temp,
    // so a store opened later finds the earlier data.
    std::unique_ptr<CloudStore> Open() {
        if (cluster) return OpenPostgresStore(cluster->url(), 4);
        return OpenSqliteStore(temp.path() + "/cloud.sqlite");
    }

    // Each change pairs a path below the node with its new value. An empty path replaces the whole
    // node, and a null value removes the child.
    static NodePatch Set(const std::string& root, const std::string& key,
                         std::vector<std::pair<std::vector<std::string>, Json>> changes) {
        return {{root, key}, std::move(changes)};
    }
    // An empty string means no objection, so this validator lets each patch through.
    static std::string Accept(const NodeKey&, const Json&) { return {}; }

    // Members are destroyed in reverse order: the store closes first, then the cluster goes, then
    // the folder. Reordering them would pull the data away from under an open store.
    testing::TempDir temp;
    std::unique_ptr<testing::PostgresCluster> cluster;
    std::unique_ptr<CloudStore> store;
};

// The provider follows from the arguments: a subject gives google.com, an e-mail alone gives
// password, and neither gives anonymous. The hash depends on the e-mail only, so a Google account
// with an address gets one too.
Account MakeAccount(const std::string& uid, const std::string& email, const std::string& sub = {}) {
    Account a;
    a.uid = uid;
    a.email = email;
    a.passwordHash = email.empty() ? "" : "$argon2id$v=19$m=65536,t=2,p=1$abc$def";
    a.provider = sub.empty() ? (email.empty() ? "anonymous" : "password") : "google.com";
    a.googleSub = sub;
    a.createdAtMs = a.lastLoginAtMs = 1000;
    return a;
}

TEST_P(CloudStoreTest, AccountsAreFoundByIdEmailAndGoogleSubject) {
    ASSERT_TRUE(store->CreateAccount(MakeAccount("u1", "ann@example.com")));
    ASSERT_TRUE(
        store->CreateAccount(MakeAccount("u2", "gina@example.com", "100000000000000000001")));
    ASSERT_TRUE(store->CreateAccount(MakeAccount("u3", "")));
    ASSERT_TRUE(store->CreateAccount(MakeAccount("u4", ""))); // anonymous accounts share no e-mail

    EXPECT_EQ(store->FindAccountByEmail("ann@example.com")->uid, "u1");
    EXPECT_EQ(store->FindAccountById("u1")->passwordHash, "$argon2id$v=19$m=65536,t=2,p=1$abc$def");
    EXPECT_EQ(store->FindAccountByGoogleSub("100000000000000000001")->uid, "u2");
    EXPECT_EQ(store->FindAccountById("u3")->provider, "anonymous");
    EXPECT_FALSE(store->FindAccountByEmail("bob@example.com"));
    EXPECT_FALSE(store->FindAccountById("nobody"));

    // Each of the three refused accounts clashes in one field only, first the e-mail, then the
    // Google subject, then the uid, so each uniqueness rule is tested by itself.
    EXPECT_FALSE(store->CreateAccount(MakeAccount("u5", "ann@example.com")));
    EXPECT_FALSE(
        store->CreateAccount(MakeAccount("u6", "other@example.com", "100000000000000000001")));
    EXPECT_FALSE(store->CreateAccount(MakeAccount("u1", "new@example.com")));
    // A refused account must leave nothing behind, neither under its new uid nor under its new
    // address.
    EXPECT_FALSE(store->FindAccountById("u5"));
    EXPECT_FALSE(store->FindAccountByEmail("new@example.com"));
}

TEST_P(CloudStoreTest, ProfileUpdatesChangeOnlyTheGivenFields) {
    ASSERT_TRUE(store->CreateAccount(MakeAccount("u1", "ann@example.com")));
    EXPECT_TRUE(store->UpdateProfile("u1", "Ann", std::nullopt));
    // nullopt leaves a field as it is, so this second update must not clear the name set by the
    // first.
    EXPECT_TRUE(store->UpdateProfile("u1", std::nullopt, "http://pics/a.png"));
    store->TouchLogin("u1", 5000);
    auto a = store->FindAccountById("u1");
    EXPECT_EQ(a->displayName, "Ann");
    EXPECT_EQ(a->photoUrl, "http://pics/a.png");
    EXPECT_EQ(a->lastLoginAtMs, 5000);
    EXPECT_EQ(a->createdAtMs, 1000);
    EXPECT_FALSE(store->UpdateProfile("nobody", "X", std::nullopt));
}

TEST_P(CloudStoreTest, RefreshTokensAreFoundUntilTheyExpire) {
    store->AddRefreshToken("hash-1", "u1", 2000);
    // The expiry time itself is already too late: a token that expires at 2000 is found at 1999
    // but not at 2000.
    EXPECT_EQ(store->FindRefreshToken("hash-1", 1999), "u1");
    EXPECT_FALSE(store->FindRefreshToken("hash-1", 2000));
    EXPECT_FALSE(store->FindRefreshToken("hash-2", 0));
    store->AddRefreshToken("hash-3", "u1", 5000);
    store->DeleteExpiredRefreshTokens(3000);
    // Asking as of time 0 rules out expiry as the reason, so a miss proves that the row was
    // deleted.
    EXPECT_FALSE(store->FindRefreshToken("hash-1", 0));
    EXPECT_EQ(store->FindRefreshToken("hash-3", 0), "u1");
}

TEST_P(CloudStoreTest, PatchesReplaceNamedChildrenAndNullRemoves) {
    NodeKey node{"users", "u1"};
    ASSERT_EQ(
        store->PatchNodes({Set("users", "u1", {{{"Kills"}, 3}, {{"HasTuoLuo"}, {1, 2}}})}, Accept),
        "");
    // HasTuoLuo must become the new list and not a merge with the old one, while Kills, which the
    // patch does not name, stays.
    ASSERT_EQ(
        store->PatchNodes({Set("users", "u1", {{{"Coin"}, 10}, {{"HasTuoLuo"}, {5}}})}, Accept),
        "");
    EXPECT_EQ(store->ReadNode(node), (Json{{"Kills", 3}, {"Coin", 10}, {"HasTuoLuo", {5}}}));
    ASSERT_EQ(store->PatchNodes({Set("users", "u1", {{{"Coin"}, nullptr}})}, Accept), "");
    EXPECT_EQ(store->ReadNode(node), (Json{{"Kills", 3}, {"HasTuoLuo", {5}}}));
    // A node left without children no longer exists.
    ASSERT_EQ(store->PatchNodes(
                  {Set("users", "u1", {{{"Kills"}, nullptr}, {{"HasTuoLuo"}, nullptr}})}, Accept),
              "");
    EXPECT_TRUE(store->ReadNode(node).is_null());
    EXPECT_TRUE(store->ReadNode({"users", "never"}).is_null());
}

TEST_P(CloudStoreTest, ARefusedPatchStoresNothingOfItsBatch) {
    ASSERT_EQ(store->PatchNodes({Set("users", "u1", {{{"Kills"}, 1}})}, Accept), "");
    // The first patch is valid and the second has text where a number belongs. Storing the first
    // before checking the second would leave Kills at 2.
    std::string why = store->PatchNodes(
        {Set("users", "u1", {{{"Kills"}, 2}}), Set("ranking", "u1", {{{"Kills"}, "two"}})},
        ValidateNode);
    EXPECT_EQ(why, "Kills must be a 32-bit integer");
    EXPECT_EQ(store->ReadNode({"users", "u1"}), (Json{{"Kills", 1}}));
    EXPECT_TRUE(store->ReadNode({"ranking", "u1"}).is_null());
}

TEST_P(CloudStoreTest, KillsQueryOrdersByKillsThenKeyAndTakesTheLimit) {
    struct Entry {
        const char* key;
        // Null marks an entry that is stored without a Kills child. Three entries share the count
        // 5, so their order has to come from the key.
        Json kills;
    } entries[] = {{"e", 5}, {"a", 9}, {"c", 5}, {"d", -2}, {"b", nullptr}, {"f", 100}, {"g", 5}};
    for (const auto& e : entries) {
        Json value = {{"UserName", e.key}};
        if (!e.kills.is_null()) value["Kills"] = e.kills;
        ASSERT_EQ(store->PatchNodes({Set("ranking", e.key, {{{}, value}})}, Accept), "");
    }
    // A higher count under another root must not show up in the ranking queries.
    ASSERT_EQ(store->PatchNodes({Set("users", "z", {{{"Kills"}, 1000}})}, Accept), "");
    auto keys = [](const std::vector<std::pair<std::string, Json>>& rows) {
        std::string out;
        for (const auto& [k, v] : rows)
            out += k;
        return out;
    };
    // The full order is b without a count, d at -2, then c, e and g at 5, a at 9 and f at 100.
    // With true the last four are taken, still in ascending order; with false the first ones.
    EXPECT_EQ(keys(store->QueryByKills("ranking", 4, true)), "egaf");
    EXPECT_EQ(keys(store->QueryByKills("ranking", 3, false)), "bdc");
    EXPECT_EQ(keys(store->QueryByKills("ranking", 100, true)), "bdcegaf");
    EXPECT_EQ(keys(store->ReadRoot("ranking", 100)), "abcdefg");
    EXPECT_EQ(store->QueryByKills("ranking", 1, true)[0].second,
              (Json{{"UserName", "f"}, {"Kills", 100}}));
    // Changing a count moves the entry.
    ASSERT_EQ(store->PatchNodes({Set("ranking", "d", {{{"Kills"}, 1000}})}, Accept), "");
    EXPECT_EQ(keys(store->QueryByKills("ranking", 2, true)), "fd");
}

TEST_P(CloudStoreTest, QuotesAndSqlInValuesAndKeysAreStoredAsText) {
    // Key and name hold quotes and SQL statements that would end a string literal if they were
    // pasted into a query, so they only survive unchanged when passed as plain values.
    const std::string key = "x'); DROP TABLE nodes; --";
    const std::string name = "Robert\"); DELETE FROM accounts; --";
    ASSERT_TRUE(store->CreateAccount(MakeAccount("u1", "o'brien@example.com")));
    ASSERT_EQ(store->PatchNodes({Set("ranking", key, {{{"UserName"}, name}})}, Accept), "");
    EXPECT_EQ(store->ReadNode({"ranking", key}), (Json{{"UserName", name}}));
    EXPECT_EQ(store->FindAccountByEmail("o'brien@example.com")->uid, "u1");
    EXPECT_EQ(store->ReadRoot("ranking", 10).size(), 1u);
}

// Concurrent writers share commits; a refused patch among them must not take the others
// down, nor be stored.
TEST_P(CloudStoreTest, ConcurrentPatchesOfOneNodeLoseNoChildAndStoreNoRefusedOne) {
    constexpr int kThreads = 6, kWrites = 15;
    // Refuses a node with a negative integer child. The text it returns is what PatchNodes hands
    // back to the caller.
    auto noNegatives = [](const NodeKey&, const Json& value) -> std::string {
        for (const auto& [k, v] : value.items()) {
            if (v.is_number_integer() && v.get<int>() < 0) return "negative " + k;
        }
        return {};
    };
    std::vector<std::thread> threads;
    std::atomic<int> failures{0}, refusals{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < kWrites; ++n) {
                // The name is unique per thread and write, such as c2_7, so a missing child means
                // that one writer overwrote another's change.
                std::string child = "c" + std::to_string(t) + "_" + std::to_string(n);
                if (!store->PatchNodes({Set("users", "shared", {{{child}, n}})}, noNegatives)
                         .empty()) {
                    ++failures;
                }
                // Every third write, n = 0, 3, 6, 9 and 12, is followed by one that must be
                // refused. That makes 5 per thread and 30 in total.
                if (n % 3 == 0 &&
                    !store
                         ->PatchNodes({Set("users", "shared", {{{"bad" + child}, -1}})},
                                      noNegatives)
                         .empty()) {
                    ++refusals;
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(refusals, kThreads * 5);
    Json node = store->ReadNode({"users", "shared"});
    // 6 threads with 15 writes each must leave 90 children.
    EXPECT_EQ(node.size(), size_t(kThreads * kWrites));
    // rfind from position 0 matches only at the start of the key, so this looks for the prefix of
    // the refused children.
    for (const auto& [k, v] : node.items())
        EXPECT_EQ(k.rfind("bad", 0), std::string::npos);
}

TEST_P(CloudStoreTest, AnalyticsEventsAreAppendedAndEverythingSurvivesReopening) {
    AnalyticsBatch batch{"install-1", "firebase", "", 1000, {R"({"name":"a"})", R"({"name":"b"})"}};
    store->AppendAnalytics(batch);
    // The same batch is added twice on purpose: two events each time give 4, so equal batches are
    // not merged.
    store->AppendAnalytics(batch);
    ASSERT_TRUE(store->CreateAccount(MakeAccount("u1", "ann@example.com")));
    ASSERT_EQ(store->PatchNodes({Set("users", "u1", {{{"Kills"}, 7}})}, Accept), "");
    // The first store is closed before the second opens, so the values below must come from
    // storage and not from memory.
    store.reset();

    store = Open();
    EXPECT_EQ(store->CountAnalytics(), 4u);
    EXPECT_EQ(store->FindAccountById("u1")->email, "ann@example.com");
    EXPECT_EQ(store->ReadNode({"users", "u1"}), (Json{{"Kills", 7}}));
}

// The parameter doubles as the test name suffix, as in
// Stores/CloudStoreTest.RefreshTokensAreFoundUntilTheyExpire/sqlite.
INSTANTIATE_TEST_SUITE_P(Stores, CloudStoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace cloud::test
