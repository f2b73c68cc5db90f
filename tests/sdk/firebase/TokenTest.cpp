// Session tokens: refused when tampered with, renewed before they run out, and the same on
// both backends; the local store's changes reach other processes' listeners.
#include <gtest/gtest.h>

#include <atomic>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "sdk/firebase/FirebaseAuth.h"
#include "sdk/firebase/FirebaseDatabase.h"
#include "sdk/firebase/internal/CloudBackend.h"
#include "sdk/firebase/internal/LocalBackend.h"
#include "tests/sdk/support/CloudBackendStage.h"

using namespace firebase;
using nlohmann::json;
using sdktest::Eventually;
using sdktest::Value;

namespace {
// The parameter is the backend kind that CloudBackendStage takes: "local" runs a test on the store
// in a scratch folder, "remote" on a started server.
struct TokensOnBackend : ::testing::TestWithParam<std::string> {};
} // namespace

// Coin is written as 5 with the good token first, so the last read can prove that none of the
// three attempts to write 999 got through.
TEST_P(TokensOnBackend, TamperedTokenIsRefusedAndChangesNothing) {
    sdktest::CloudBackendStage stage(GetParam());
    // Talks to the backend itself instead of going through FirebaseAuth, because the test must
    // hold the raw token to alter it.
    auto backend = internal::BackendFor(stage.Options());
    json account = backend->SignInAnonymously();
    std::string token = account["idToken"];
    std::string uid = account["localId"];
    std::string path = "users/" + uid;
    backend->DatabasePatch(token, path, {{"Coin", 5}});

    std::string tampered = token;
    tampered.back() = tampered.back() == 'A' ? 'B' : 'A'; // the signature no longer matches
    struct Case {
        const char* what;
        std::string token;
    };
    // "x.y.z" has the three dotted parts of a JWT, so a check that only counted the parts would
    // let it pass.
    for (const Case& c :
         std::vector<Case>{{"tampered", tampered}, {"none", ""}, {"garbage", "x.y.z"}}) {
        SCOPED_TRACE(c.what);
        try {
            backend->DatabasePatch(c.token, path, {{"Coin", 999}});
            // Reached only when the patch returned without throwing. The failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << "the write was taken";
        } catch (const internal::BackendFailure& f) {
            // Both backends must report the same status, so callers can treat a refused token
            // alike whichever one they use.
            EXPECT_EQ(f.Status(), 401) << f.Name();
        }
        // Reading needs a valid token too, not just writing.
        EXPECT_THROW(backend->DatabaseGet(c.token, {path, "", std::nullopt}),
                     internal::BackendFailure);
    }
    // Compares the whole record, so an extra key would fail as well as a changed Coin. It also
    // shows that the good token still works after the refusals.
    EXPECT_EQ(backend->DatabaseGet(token, {path, "", std::nullopt}), (json{{"Coin", 5}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, TokensOnBackend, ::testing::Values("local", "remote"));

// Tokens live 2 seconds here and the test sleeps 3, so the second write, the read and the second
// event all come after the first token's end. A client that kept using its first token would fail
// there.
TEST(TokensRemote, ShortLivedTokensAreRenewedSoCallsAndStreamsGoOn) {
    // The stage hands these settings to the server, so they have an effect only with the "remote"
    // kind.
    sdktest::CloudBackendStage stage("remote", {{"TUOLUO_CLOUD_ID_TOKEN_SECONDS", "2"}});
    auto* app = stage.Client("player");
    auto* auth = auth::FirebaseAuth::GetAuth(app);
    auto* db = database::FirebaseDatabase::GetInstance(app);
    std::string uid = Value(auth->SignInAnonymouslyAsync()).UserId();
    auto record = db->GetReference("users").Child(uid);
    // Starts at -1, a value the test never writes, so the first wait cannot pass early. It is
    // atomic because Eventually only sleeps and polls, so the listener has to be called from
    // another thread.
    std::atomic<int> coins{-1};
    auto listener = record.AddValueChanged([&](const database::ValueChangedEventArgs& e) {
        // Events with an error, or from before the record has a Coin, leave the count untouched.
        if (!e.DatabaseError && e.Snapshot.HasChild("Coin"))
            coins = int(e.Snapshot.Child("Coin").Value());
    });
    Value(record.UpdateChildrenAsync({{"Coin", 1}}));
    // The listener must be seen working before the token runs out; otherwise the later check could
    // not tell a renewed stream from one that started late.
    ASSERT_TRUE(Eventually([&] { return coins.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the first token has run out
    // Value throws when the task faults, so a write refused for its old token ends the test here.
    Value(record.UpdateChildrenAsync({{"Coin", 2}}));
    EXPECT_EQ(Value(record.GetValueAsync()).Child("Coin").Value(), 2);
    EXPECT_TRUE(Eventually([&] { return coins.load() == 2; })) << "the stream came back";
    // The callback refers to the local coins, so it has to be removed before that goes out of
    // scope.
    listener.Remove();
}

TEST(TokensLocal, WritesOfAnotherProcessReachListeners) {
    cloud::testing::TempDir folder("tuoluo-sdk-");
    // Two stores on one file stand for two processes: they share nothing but the file.
    auto mine = internal::MakeLocalBackend(folder.path(), sdktest::kWebClientId);
    auto theirs = internal::MakeLocalBackend(folder.path(), sdktest::kWebClientId);
    json me = mine->SignInAnonymously();
    std::atomic<int> changes{0};
    // Listen takes a function that supplies the token, not the token itself. The result is
    // declared after changes and is therefore destroyed first, while the counter its callback uses
    // still exists.
    auto stream = mine->Listen([token = std::string(me["idToken"])] { return token; }, "ranking",
                               [&] { ++changes; }, [](const internal::BackendFailure&) {});
    json other = theirs->SignInAnonymously();
    // The write lands one level below the path listened to, so a change in a child must count as a
    // change of "ranking".
    theirs->DatabasePatch(other["idToken"], "ranking/" + std::string(other["localId"]),
                          {{"Kills", 3}});
    EXPECT_TRUE(Eventually([&] { return changes.load() >= 1; }));
}

// A child process writes without end and reports each finished write through a pipe. The parent
// kills it after about 200 reports, then opens the file again and checks that no reported write is
// missing.
TEST(StoreLocal, KilledWhileWritingKeepsEveryAcknowledgedWrite) {
    cloud::testing::TempDir folder("tuoluo-sdk-");
    std::string token, uid;
    {
        // This store is closed by the end of the block, before the fork, because an open SQLite
        // connection must not be carried into a child process.
        auto setup = internal::MakeLocalBackend(folder.path(), sdktest::kWebClientId);
        json account = setup->SignInAnonymously();
        token = account["idToken"];
        uid = account["localId"];
    }
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A writer of its own on the file: each write acknowledged once the store returned.
        ::close(acks[0]);
        auto store = internal::MakeLocalBackend(folder.path(), sdktest::kWebClientId);
        // The loop has no end of its own: the child stops when it is killed or when the pipe write
        // fails.
        for (int32_t i = 1;; ++i) {
            // Both fields go into one patch, so a record with a new Coin but a damaged Blob would
            // show that a write was cut in half.
            store->DatabasePatch(token, "users/" + uid,
                                 {{"Coin", i}, {"Blob", std::string(512, 'x')}});
            // Four bytes are far below the size up to which pipe writes are atomic, so the parent
            // never reads half a number. _exit skips the destructors and exit handlers of the
            // copied test process.
            if (::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(1);
        }
    }
    ::close(acks[1]);
    int32_t acked = 0, n = 0;
    // Also ends when the child exits early, as read then returns 0; acked keeps the last number
    // that arrived.
    while (acked < 200 && ::read(acks[0], &n, sizeof n) == sizeof n)
        acked = n;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Numbers still in the pipe belong to finished writes and must count too. The loop can end
    // only because the parent closed its own write end; with that open, read would block once the
    // pipe is empty.
    while (::read(acks[0], &n, sizeof n) == sizeof n)
        acked = n; // acknowledged before it died
    ::close(acks[0]);

    auto after = internal::MakeLocalBackend(folder.path(), sdktest::kWebClientId);
    json record = after->DatabaseGet(token, {"users/" + uid, "", std::nullopt});
    ASSERT_TRUE(record.is_object());
    // Not an equality: the child may have died between a write and its report. With 212 as the
    // last report, a stored 213 is also right.
    EXPECT_GE(record["Coin"].get<int>(), acked);
    EXPECT_EQ(record["Blob"], std::string(512, 'x')) << "the record is whole";
}

TEST_P(TokensOnBackend, RefreshTokenGivesAWorkingIdTokenAndAnUnknownOneIsRefused) {
    sdktest::CloudBackendStage stage(GetParam());
    auto backend = internal::BackendFor(stage.Options());
    json account = backend->SignInAnonymously();
    std::string uid = account["localId"];
    // Refresh answers with user_id and id_token, while sign-in answers with localId and idToken.
    json renewed = backend->Refresh(account["refreshToken"]);
    EXPECT_EQ(renewed["user_id"], uid);
    // The renewed token must be good for a write to the user's own record; a refusal would throw
    // and fail the test.
    backend->DatabasePatch(renewed["id_token"], "users/" + uid, {{"Coin", 1}});
    try {
        backend->Refresh("not-a-refresh-token");
        ADD_FAILURE() << "an unknown refresh token was taken";
    } catch (const internal::BackendFailure& f) {
        EXPECT_EQ(f.Code(), "INVALID_REFRESH_TOKEN");
    }
}

// Makes a store, cuts its token table down to two columns by hand, and expects a reopened store to
// honour the token issued before.
TEST(StoreLocal, StoreFromBeforeRefreshTokensExpiredKeepsItsTokens) {
    cloud::testing::TempDir folder("tuoluo-sdk-");
    std::string refresh;
    {
        // The store is closed at the end of the block, before the raw connection below rebuilds
        // the table.
        auto store = internal::MakeLocalBackend(folder.path(), sdktest::kWebClientId);
        refresh = store->SignInAnonymously()["refreshToken"];
    }
    // The table as it was made before tokens had an expiry.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder.path() + "/cloud.db").c_str(), &db), SQLITE_OK);
    // CREATE TABLE AS copies the rows but no keys or constraints, so the new table has just these
    // two columns and still holds the token's hash. sqlite3_exec stops at the first failing
    // statement, so SQLITE_OK covers all three.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE old AS SELECT token_hash, uid FROM refresh_tokens;"
                           "DROP TABLE refresh_tokens;"
                           "ALTER TABLE old RENAME TO refresh_tokens;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto reopened = internal::MakeLocalBackend(folder.path(), sdktest::kWebClientId);
    EXPECT_FALSE(std::string(reopened->Refresh(refresh)["id_token"]).empty());
}
