// Records and the ranking on both backends: the calls the game makes, the access rules and the
// value-changed events between clients.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "sdk/firebase/FirebaseAuth.h"
#include "sdk/firebase/FirebaseDatabase.h"
#include "sdk/firebase/internal/CloudBackend.h"
#include "sdk/firebase/internal/DatabasePaths.h"
#include "tests/sdk/support/CloudBackendStage.h"

using namespace firebase;
using namespace firebase::database;
using nlohmann::json;
using sdktest::ErrorCodeOf;
using sdktest::Eventually;
using sdktest::Value;

namespace {

// The handles of one app and the id of the account signed in on it. A further sign-in through auth
// does not update uid, so the caller has to store the new id itself.
struct Client {
    FirebaseApp* app;
    auth::FirebaseAuth* auth;
    FirebaseDatabase* db;
    std::string uid;
};

struct DatabaseOnBackend : ::testing::TestWithParam<std::string> {
    sdktest::CloudBackendStage stage{GetParam()};

    // Gives a client with its own app and a new anonymous account. Two clients in a test need
    // different names to stand for two users. The sign-in is awaited here because the database
    // refuses a client that is not signed in.
    Client SignedIn(const std::string& name) {
        Client c{stage.Client(name), nullptr, nullptr, {}};
        c.auth = auth::FirebaseAuth::GetAuth(c.app);
        c.db = FirebaseDatabase::GetInstance(c.app);
        c.uid = Value(c.auth->SignInAnonymouslyAsync()).UserId();
        return c;
    }
    // Writes the ranking entry under c.uid, which must be the account currently signed in on c,
    // since foreign entries are refused. Value waits for the write, so it is done on return, and a
    // repeated call replaces the earlier kills.
    static void WriteRanking(const Client& c, const std::string& name, int kills) {
        Value(c.db->GetReference("ranking").Child(c.uid).UpdateChildrenAsync({{"UserId", c.uid},
                                                                              {"UserName", name},
                                                                              {"HeadId", 1},
                                                                              {"NationId", 51},
                                                                              {"Kills", kills}}));
    }
};

} // namespace

TEST_P(DatabaseOnBackend, RecordWrittenReadsBackAndPartialUpdatesKeepTheRest) {
    Client a = SignedIn("a");
    DatabaseReference record = a.db->GetReference("users").Child(a.uid);
    Value(record.UpdateChildrenAsync({{"UserId", a.uid},
                                      {"UserName", "Ann"},
                                      {"Kills", 3},
                                      {"HasTuoLuo", json::array({1, 2})}}));
    // The second update changes Kills from 3 to 4 and adds Coin. The name and the array are not
    // mentioned and have to survive.
    Value(record.UpdateChildrenAsync({{"Kills", 4}, {"Coin", 120}}));

    DataSnapshot snapshot = Value(record.GetValueAsync());
    EXPECT_EQ(snapshot.Key(), a.uid);
    json back = json::parse(snapshot.GetRawJsonValue());
    // The parentheses around the json value are needed: the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ(back, (json{{"UserId", a.uid},
                          {"UserName", "Ann"},
                          {"Kills", 4},
                          {"Coin", 120},
                          {"HasTuoLuo", json::array({1, 2})}}));
    EXPECT_EQ(snapshot.Child("UserName").Value(), "Ann");

    DataSnapshot missing =
        Value(a.db->GetReference("users").Child(a.uid).Child("Nothing").GetValueAsync());
    EXPECT_FALSE(missing.Exists());
    // A missing node gives empty text, not "null". Parsing that would throw, so callers have to
    // ask Exists first.
    EXPECT_EQ(missing.GetRawJsonValue(), "");
}

TEST_P(DatabaseOnBackend, RankingQueryGivesTheTwentyHighestKillCountsInOrder) {
    Client c = SignedIn("ranker");
    std::vector<int> kills;
    for (int i = 0; i < 25; ++i) {
        // 7 and 25 share no factor, so each value comes up exactly once: i = 1 gives 7, i = 4
        // gives 28 % 25 = 3.
        int k = (i * 7) % 25; // 0..24, shuffled
        kills.push_back(k);
        // An account may write only its own entry, so each row needs a new sign-in. The first row
        // uses the account that SignedIn made.
        if (i > 0) c.uid = Value(c.auth->SignInAnonymouslyAsync()).UserId();
        WriteRanking(c, "p" + std::to_string(i), k);
    }
    DataSnapshot top =
        Value(c.db->GetReference("ranking").OrderByChild("Kills").LimitToLast(20).GetValueAsync());
    auto children = top.Children();
    ASSERT_EQ(children.size(), 20u);
    // The 20 highest of 0..24 are 5..24, so child i has i + 5 kills: the first 5, the last 24.
    for (size_t i = 0; i < children.size(); ++i) {
        json row = json::parse(children[i].GetRawJsonValue());
        EXPECT_EQ(row["Kills"], int(i) + 5) << "ascending, the five lowest left out";
        EXPECT_EQ(row["UserId"], children[i].Key());
    }
}

TEST_P(DatabaseOnBackend, TwoClientsSeeEachOtherInTheRanking) {
    Client a = SignedIn("a");
    Client b = SignedIn("b");
    WriteRanking(a, "Ann", 10);
    WriteRanking(b, "Bob", 12);
    // Both clients ask, so each also has to see the entry that the other one wrote.
    for (const Client* c : {&a, &b}) {
        DataSnapshot top = Value(
            c->db->GetReference("ranking").OrderByChild("Kills").LimitToLast(20).GetValueAsync());
        auto children = top.Children();
        ASSERT_EQ(children.size(), 2u);
        EXPECT_EQ(children[0].Key(), a.uid);
        EXPECT_EQ(children[1].Key(), b.uid);
    }
}

TEST_P(DatabaseOnBackend, ValueChangedArrivesAfterAnotherClientsWrite) {
    Client a = SignedIn("a");
    Client b = SignedIn("b");
    WriteRanking(a, "Ann", 5);
    // The callback captures the mutex and the list by reference. They are declared before the
    // listener, so they are destroyed after it.
    std::mutex mutex;
    std::vector<ValueChangedEventArgs> events;
    ValueListener listener =
        a.db->GetReference("ranking").OrderByChild("Kills").LimitToLast(20).AddValueChanged(
            [&](const ValueChangedEventArgs& e) {
                std::lock_guard lock(mutex);
                events.push_back(e);
            });
    // This takes the mutex itself and must not be called with the lock held, because std::mutex is
    // not recursive.
    auto count = [&] {
        std::lock_guard lock(mutex);
        return events.size();
    };
    ASSERT_TRUE(Eventually([&] { return count() >= 1; })) << "the current value comes first";
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(events[0].DatabaseError);
        EXPECT_EQ(events[0].Snapshot.ChildrenCount(), 1u);
    }
    WriteRanking(b, "Bob", 9);
    // The wait looks for B's entry in the latest event instead of counting events, so additional
    // deliveries do no harm.
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(mutex);
        return !events.empty() && events.back().Snapshot.HasChild(b.uid);
    })) << "B's write reaches A's subscription";
    {
        std::lock_guard lock(mutex);
        auto children = events.back().Snapshot.Children();
        ASSERT_EQ(children.size(), 2u);
        EXPECT_EQ(children[1].Key(), b.uid) << "ordered by kills";
    }
    listener.Remove();
    EXPECT_FALSE(listener.Active());
    // The count is taken after the removal, so whatever arrived before it is not held against the
    // removed listener.
    size_t before = count();
    WriteRanking(b, "Bob", 30);
    // Removal is checked by the absence of a delivery after a write that another listener sees.
    std::atomic<bool> seen{false};
    ValueListener probe =
        a.db->GetReference("ranking").AddValueChanged([&](const ValueChangedEventArgs& e) {
            // 30 differs from Bob's earlier 9, so an older value cannot satisfy the probe.
            if (e.Snapshot.Child(b.uid).Child("Kills").Value() == 30) seen = true;
        });
    ASSERT_TRUE(Eventually([&] { return seen.load(); }));
    EXPECT_EQ(count(), before);
    probe.Remove();
}

TEST_P(DatabaseOnBackend, SecondUserCannotReadOrWriteTheFirstUsersRecord) {
    Client a = SignedIn("a");
    Client b = SignedIn("b");
    DatabaseReference aRecord = a.db->GetReference("users").Child(a.uid);
    Value(aRecord.UpdateChildrenAsync({{"UserName", "Ann"}, {"Coin", 50}}));

    // The same path as aRecord, but reached through B's session, which is what the access rules
    // judge.
    DatabaseReference asSeenByB = b.db->GetReference("users").Child(a.uid);
    EXPECT_EQ(ErrorCodeOf(asSeenByB.GetValueAsync()), int(Error::PermissionDenied));
    EXPECT_EQ(ErrorCodeOf(asSeenByB.UpdateChildrenAsync({{"Coin", 999999}})),
              int(Error::PermissionDenied));
    EXPECT_EQ(ErrorCodeOf(b.db->GetReference("ranking").Child(a.uid).UpdateChildrenAsync(
                  {{"Kills", 1000}})),
              int(Error::PermissionDenied));
    // A key with slashes is a path below the reference. The rule has to hold for the path that
    // results, so starting one level higher must not get round it.
    EXPECT_EQ(ErrorCodeOf(b.db->GetReference("users").UpdateChildrenAsync({{a.uid + "/Coin", 1}})),
              int(Error::PermissionDenied));

    json back = json::parse(Value(aRecord.GetValueAsync()).GetRawJsonValue());
    EXPECT_EQ(back, (json{{"UserName", "Ann"}, {"Coin", 50}})) << "nothing changed";
}

TEST_P(DatabaseOnBackend, SignedOutClientIsRefused) {
    Client a = SignedIn("a");
    // The id stays in a.uid after the sign-out, so the client can still name its former record.
    // Even the ranking, which other accounts may read, is closed to it.
    a.auth->SignOut();
    EXPECT_EQ(ErrorCodeOf(a.db->GetReference("ranking").GetValueAsync()),
              int(Error::PermissionDenied));
    std::atomic<int> refused{0};
    ValueListener l = a.db->GetReference("users").Child(a.uid).AddValueChanged(
        [&](const ValueChangedEventArgs& e) {
            // A refused subscription reports through the callback, as an event with DatabaseError
            // set. The pointer-like member has to be tested before its code is read.
            if (e.DatabaseError && e.DatabaseError->Code == Error::PermissionDenied) ++refused;
        });
    EXPECT_TRUE(Eventually([&] { return refused.load() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseOnBackend, ::testing::Values("local", "remote"));

// This goes to the backend directly, below the SDK classes, and compares each limited query with
// the tail of the whole node's order.
TEST(DatabaseLocal, LimitedQueryKeepsTheSameOrderAsTheWholeNode) {
    sdktest::CloudBackendStage stage("local");
    auto backend = firebase::internal::BackendFor(stage.Options());
    // Ties, a missing member, a text and a fraction: every rank of the ordering.
    std::vector<json> kills{3, 3, nullptr, "many", 2.5, 7, 3, false};
    for (const json& k : kills) {
        // Each entry gets an account of its own, because a token allows writing only below its own
        // id.
        json account = backend->SignInAnonymously();
        json entry{{"UserName", "p"}};
        // null stands for an entry without the member, so Kills is left out and not written as
        // null.
        if (!k.is_null()) entry["Kills"] = k;
        backend->DatabasePatch(account["idToken"], "ranking/" + std::string(account["localId"]),
                               entry);
    }
    std::string token = backend->SignInAnonymously()["idToken"];
    // No order and no limit returns the whole node, which is the reference for every limit below.
    json whole = backend->DatabaseGet(token, {"ranking", "", std::nullopt});
    auto all = firebase::internal::OrderedChildKeys(whole, "Kills");
    for (uint32_t limit : {1u, 3u, 5u, 8u, 20u}) {
        SCOPED_TRACE(limit);
        json last = backend->DatabaseGet(token, {"ranking", "Kills", limit});
        // The last min(limit, 8) of the eight keys: a limit of 3 gives the final three, and 20
        // gives all eight. Without the min, 20 would move the iterator before the beginning.
        std::vector<std::string> expected(all.end() - std::min<size_t>(limit, all.size()),
                                          all.end());
        EXPECT_EQ(firebase::internal::OrderedChildKeys(last, "Kills"), expected);
    }
}

TEST_P(DatabaseOnBackend, OnePatchAtTheRootWritesTheRecordAndTheRankingEntryTogether) {
    // From the root each key is a full path, so one update reaches two separate branches. Both
    // values are then read back on their own.
    Client a = SignedIn("a");
    Value(a.db->RootReference().UpdateChildrenAsync(
        {{"users/" + a.uid + "/Kills", 8}, {"ranking/" + a.uid + "/Kills", 8}}));
    EXPECT_EQ(Value(a.db->GetReference("users/" + a.uid + "/Kills").GetValueAsync()).Value(), 8);
    EXPECT_EQ(
        Value(a.db->GetReference("ranking").Child(a.uid).GetValueAsync()).Child("Kills").Value(),
        8);

    Client b = SignedIn("b");
    // One foreign path refuses the whole patch: B's own part is not written either.
    auto mixed = b.db->RootReference().UpdateChildrenAsync(
        {{"users/" + b.uid + "/Kills", 1}, {"ranking/" + a.uid + "/Kills", 0}});
    EXPECT_EQ(ErrorCodeOf(mixed), int(Error::PermissionDenied));
    // B has written nothing else, so a record here could only come from the refused patch. Reading
    // the absent record succeeds and gives an empty snapshot, not an error.
    EXPECT_FALSE(Value(b.db->GetReference("users").Child(b.uid).GetValueAsync()).Exists());
}
