// Session tokens: refused when tampered with, renewed before they run out, and the same on
// both backends; the local store's changes reach other processes' listeners.
#include <gtest/gtest.h>

#include <atomic>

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
struct TokensOnBackend : ::testing::TestWithParam<std::string> {};
} // namespace

TEST_P(TokensOnBackend, TamperedTokenIsRefusedAndChangesNothing) {
    sdktest::CloudBackendStage stage(GetParam());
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
    for (const Case& c :
         std::vector<Case>{{"tampered", tampered}, {"none", ""}, {"garbage", "x.y.z"}}) {
        SCOPED_TRACE(c.what);
        try {
            backend->DatabasePatch(c.token, path, {{"Coin", 999}});
            ADD_FAILURE() << "the write was taken";
        } catch (const internal::BackendFailure& f) {
            EXPECT_EQ(f.Status(), 401) << f.Name();
        }
        EXPECT_THROW(backend->DatabaseGet(c.token, {path, "", std::nullopt}),
                     internal::BackendFailure);
    }
    EXPECT_EQ(backend->DatabaseGet(token, {path, "", std::nullopt}), (json{{"Coin", 5}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, TokensOnBackend, ::testing::Values("local", "remote"));

TEST(TokensRemote, ShortLivedTokensAreRenewedSoCallsAndStreamsGoOn) {
    sdktest::CloudBackendStage stage("remote", {{"TUOLUO_CLOUD_ID_TOKEN_SECONDS", "2"}});
    auto* app = stage.Client("player");
    auto* auth = auth::FirebaseAuth::GetAuth(app);
    auto* db = database::FirebaseDatabase::GetInstance(app);
    std::string uid = Value(auth->SignInAnonymouslyAsync()).UserId();
    auto record = db->GetReference("users").Child(uid);
    std::atomic<int> coins{-1};
    auto listener = record.AddValueChanged([&](const database::ValueChangedEventArgs& e) {
        if (!e.DatabaseError && e.Snapshot.HasChild("Coin"))
            coins = int(e.Snapshot.Child("Coin").Value());
    });
    Value(record.UpdateChildrenAsync({{"Coin", 1}}));
    ASSERT_TRUE(Eventually([&] { return coins.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the first token has run out
    Value(record.UpdateChildrenAsync({{"Coin", 2}}));
    EXPECT_EQ(Value(record.GetValueAsync()).Child("Coin").Value(), 2);
    EXPECT_TRUE(Eventually([&] { return coins.load() == 2; })) << "the stream came back";
    listener.Remove();
}

TEST(TokensLocal, WritesOfAnotherProcessReachListeners) {
    cloud::testing::TempDir folder("tuoluo-sdk-");
    // Two stores on one file stand for two processes: they share nothing but the file.
    auto mine = internal::MakeLocalBackend(folder.path(), sdktest::kWebClientId);
    auto theirs = internal::MakeLocalBackend(folder.path(), sdktest::kWebClientId);
    json me = mine->SignInAnonymously();
    std::atomic<int> changes{0};
    auto stream = mine->Listen([token = std::string(me["idToken"])] { return token; }, "ranking",
                               [&] { ++changes; }, [](const internal::BackendFailure&) {});
    json other = theirs->SignInAnonymously();
    theirs->DatabasePatch(other["idToken"], "ranking/" + std::string(other["localId"]),
                          {{"Kills", 3}});
    EXPECT_TRUE(Eventually([&] { return changes.load() >= 1; }));
}
