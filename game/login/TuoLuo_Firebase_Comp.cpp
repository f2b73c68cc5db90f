/*
 * Turns account sign-ins into player records and keeps the ranking map in step with the cloud. A
 * sign-in flow checks the services, signs in, posts the account details to the main thread and
 * yields a record; the three login flows read the cloud node on the way, while registration builds
 * its record directly. Ranking data arrives by a single read or through a listener, and both paths
 * parse the snapshot, merge it into the data component's map and redraw the rankings. The SDK's
 * completions may run off the main thread, so the flows carry copies of what they need and reach
 * the data component only from the main loop.
 */
#include "game/login/TuoLuo_Firebase_Comp.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/MainThread.h"
#include "game/TuoluoModule.h"
#include "game/data/TuoluoDataComp.h"
#include "game/profile/TuoLou_RankingView_Comp.h"
#include "game/ui/GameUi.h"
#include "ormek/Modules/FirebaseModule/FirebaseModule.h"
#include "ormek/Modules/FirebaseModule/Firebase_Auth_Comp.h"
#include "ormek/Modules/FirebaseModule/Firebase_Database_Comp.h"
#include "ormek/Modules/GoogleSignInModule/GoogleSignInModule.h"

using firebase::auth::FirebaseUser;
using firebase::database::DataSnapshot;

namespace {

// Null when the module is not running or has no auth component, so callers test the result before
// using it.
ormek::Firebase_Auth_Comp* Auth() {
    auto* cloud = ormek::FirebaseModule::InstanceOrNull();
    return cloud ? cloud->Auth_Comp.get() : nullptr;
}

// Null if the module, its database component or the default instance is absent; one test by the
// caller covers all three.
firebase::database::FirebaseDatabase* Database() {
    auto* cloud = ormek::FirebaseModule::InstanceOrNull();
    return cloud && cloud->Database_Comp ? cloud->Database_Comp->DefaultInstance() : nullptr;
}

// Without the cloud services a flow fails like any other failed sign-in ("Login failed").
engine::Task<PlayerData> NoCloud() {
    return engine::Task<PlayerData>::FromException(
        std::make_exception_ptr(std::runtime_error("the cloud services are not running")));
}

// Carries a failed step's outcome over to the record's task type, keeping the original exception
// so the caller can still inspect its causes. Call it only with a task that has ended without
// success: whatever is not faulted comes out as cancelled, even a successful one.
template <class T> engine::Task<PlayerData> Passed(const engine::Task<T>& t) {
    if (t.IsFaulted()) return engine::Task<PlayerData>::FromException(t.Exception());
    return engine::Task<PlayerData>::FromCanceled();
}

// The stored sign-in is written on the main thread, where the data component lives.
void StoreAccount(AccountInfo info) {
    // The post runs later, so the module and its data component are looked up then, and the write
    // is dropped if either has gone.
    engine::MainThread::Post([info = std::move(info)] {
        auto* game = TuoluoModule::InstanceOrNull();
        if (game && game->DataComp) game->DataComp->SetAccountInfo(info);
    });
}

// Reads "users"/<id> and ends with the resolved record.
engine::Task<PlayerData> ReadRecord(std::string flow, PlayerData fresh,
                                    std::optional<PlayerData> stored) {
    auto* database = Database();
    if (!database) return NoCloud();
    engine::Task<DataSnapshot> read =
        database->GetReference("users").Child(fresh.UserId).GetValueAsync();
    return read.ContinueWith([flow, fresh, stored](engine::Task<DataSnapshot> t) -> PlayerData {
        // A read that fails or is cancelled leaves the text empty, so the sign-in still succeeds
        // and Resolve picks between the stored and the fresh record.
        std::string text = t.IsCompletedSuccessfully() ? t.Result().GetRawJsonValue() : "";
        if (!t.IsCompletedSuccessfully())
            engine::Debug::LogWarning(flow + " could not read the cloud record");
        engine::Debug::Log(flow + " jsondata:" + text);
        PlayerData record = TuoLuo_Firebase_Comp::Resolve(flow, fresh, text, stored);
        // "IsNull" here means that the chosen record equals the fresh one; a stored record picked
        // for a node holding "null" is logged as "NoNull" if it differs.
        if (flow != "Login_Email" && !text.empty())
            engine::Debug::Log(flow + " player:" + (record == fresh ? "IsNull" : "NoNull"));
        engine::Debug::Log(flow + " player:" + record.ToJson());
        return record;
    });
}

} // namespace

void TuoLuo_Firebase_Comp::Load(ormek::ModelBase* module, const ormek::Args&) {
    ormek::ModelCompBase<TuoluoModule>::Load(module, {});
    ormek::ModelCompBase<>::LoadEnd();
}

bool TuoLuo_Firebase_Comp::HasCloud() const {
    return Auth() && Database();
}

// The cloud record wins whenever it parses. Otherwise ownership decides: with a fresh id "u1" and
// the text "null", a stored record of "u1" is returned, while one of "u2" gives way to the fresh
// record, so one account never takes over another's progress.
PlayerData TuoLuo_Firebase_Comp::Resolve(const std::string& flow, const PlayerData& fresh,
                                         const std::string& cloudText,
                                         const std::optional<PlayerData>& stored) {
    if (!cloudText.empty() && cloudText != "null") {
        std::string error;
        if (auto parsed = PlayerData::FromJson(cloudText, &error)) {
            // A cloud record without an id takes the signed-in account's, since later code keys
            // records by UserId.
            if (parsed->UserId.empty()) parsed->UserId = fresh.UserId;
            return *parsed;
        }
        // Text that does not parse is not an error for the flow: control falls through to the same
        // stored-or-fresh choice as for an empty node.
        engine::Debug::LogWarning(flow + ": the cloud record does not read (" + error +
                                  "); a fresh record takes its place");
    }
    if (stored && !stored->UserId.empty() && stored->UserId == fresh.UserId) return *stored;
    return fresh;
}

// Needs only the auth service: the record is built from the arguments and the new user's id, with
// no database read.
engine::Task<PlayerData> TuoLuo_Firebase_Comp::Register_Email(const std::string& email,
                                                              const std::string& password,
                                                              const std::string& username,
                                                              int32_t nation) {
    auto* auth = Auth();
    if (!auth) return NoCloud();
    auto created = auth->CreateUserWithEmailAsync(email, password);
    return created.ContinueWith([email, password, username,
                                 nation](engine::Task<FirebaseUser> t) -> engine::Task<PlayerData> {
        if (!t.IsCompletedSuccessfully()) return Passed(t);
        FirebaseUser user = t.Result();
        StoreAccount(AccountInfo(AccountType::Email, email, password));
        engine::Debug::Log("Register_Email start:");
        firebase::auth::UserProfile profile;
        profile.DisplayName = username;
        // The profile update is started and not awaited, so its outcome does not affect the
        // registration; the record already carries the username.
        user.UpdateUserProfileAsync(profile);
        PlayerData record(user.UserId(), username, nation, 0);
        engine::Debug::Log("Register_Email end");
        return engine::Task<PlayerData>::FromResult(record);
    });
}

engine::Task<PlayerData> TuoLuo_Firebase_Comp::Login_Email(const std::string& email,
                                                           const std::string& password,
                                                           int32_t nation) {
    auto* auth = Auth();
    if (!auth || !Database()) return NoCloud();
    std::optional<PlayerData> stored;
    // The stored record is copied before the sign-in starts, because the continuation may run on
    // an SDK thread, where the data component must not be touched.
    if (MyModule && MyModule->DataComp) stored = MyModule->DataComp->GetPlayerData();
    auto signedIn = auth->SigninWithEmailAsync(email, password);
    // The continuation itself returns a task, and the flow's task ends only when that inner one
    // does, here after the cloud record has been read.
    return signedIn.ContinueWith([email, password, nation, stored](
                                     engine::Task<FirebaseUser> t) -> engine::Task<PlayerData> {
        if (!t.IsCompletedSuccessfully()) return Passed(t);
        FirebaseUser user = t.Result();
        StoreAccount(AccountInfo(AccountType::Email, email, password));
        PlayerData fresh(user.UserId(), user.DisplayName(), nation, user.PhotoUrl());
        return ReadRecord("Login_Email", fresh, stored);
    });
}

// Two sign-ins in a row: Google yields an id token, which the cloud's auth service then exchanges
// for its own user. The record is keyed by that second user's id, and a failure of either step
// ends the flow.
engine::Task<PlayerData> TuoLuo_Firebase_Comp::Login_Google(int32_t nation) {
    auto* google = ormek::GoogleSignInModule::InstanceOrNull();
    if (!google || !Auth() || !Database()) return NoCloud();
    std::optional<PlayerData> stored;
    if (MyModule && MyModule->DataComp) stored = MyModule->DataComp->GetPlayerData();
    auto signedIn = google->SignIn();
    return signedIn.ContinueWith(
        [nation, stored](engine::Task<google::GoogleSignInUser> t) -> engine::Task<PlayerData> {
            if (!t.IsCompletedSuccessfully()) return Passed(t);
            std::string token = t.Result().IdToken;
            StoreAccount(AccountInfo(AccountType::Google, token));
            // Looked up again because the module may have stopped while the player was in the
            // Google sign-in.
            auto* auth = Auth();
            if (!auth) return NoCloud();
            auto firebaseUser = auth->SigninWithGoogleAsync(token);
            return firebaseUser.ContinueWith(
                [nation, stored](engine::Task<FirebaseUser> u) -> engine::Task<PlayerData> {
                    if (!u.IsCompletedSuccessfully()) return Passed(u);
                    FirebaseUser user = u.Result();
                    PlayerData fresh(user.UserId(), user.DisplayName(), nation, user.PhotoUrl());
                    return ReadRecord("Login_Google", fresh, stored);
                });
        });
}

engine::Task<PlayerData> TuoLuo_Firebase_Comp::Login_Anonymous(const std::string& username,
                                                               int32_t nation) {
    auto* auth = Auth();
    if (!auth || !Database()) return NoCloud();
    std::optional<PlayerData> stored;
    if (MyModule && MyModule->DataComp) stored = MyModule->DataComp->GetPlayerData();
    auto signedIn = auth->SignInAnonymouslyAsync();
    return signedIn.ContinueWith(
        [username, nation, stored](engine::Task<FirebaseUser> t) -> engine::Task<PlayerData> {
            if (!t.IsCompletedSuccessfully()) return Passed(t);
            FirebaseUser user = t.Result();
            StoreAccount(AccountInfo(AccountType::Anonymously));
            engine::Debug::Log("Register_Email start:");
            // With an empty name no profile update is sent; the fresh record then carries the
            // empty name too.
            if (!username.empty()) {
                firebase::auth::UserProfile profile;
                profile.DisplayName = username;
                user.UpdateUserProfileAsync(profile);
            }
            PlayerData fresh(user.UserId(), username, nation, 0);
            return ReadRecord("Login_Anonymous", fresh, stored);
        });
}

// The ranking listener is removed first, so it no longer follows the query once the account is
// signed out.
void TuoLuo_Firebase_Comp::SginOut() {
    rankingListener_.Remove();
    if (auto* auth = Auth()) auth->SginOut();
}

// Dereferences Database() unchecked, so callers must test it first. The query sorts by Kills
// ascending, which is why the limit takes the last entries: those are the highest.
firebase::database::Query TuoLuo_Firebase_Comp::RankingQuery() const {
    return Database()->GetReference("ranking").OrderByChild("Kills").LimitToLast(kRankingSize);
}

ormek::OrderedMap<std::string, PlayerData>
TuoLuo_Firebase_Comp::ParseRanking(const DataSnapshot& snapshot) {
    ormek::OrderedMap<std::string, PlayerData> out;
    for (const DataSnapshot& child : snapshot.Children()) {
        std::string error;
        auto record = PlayerData::FromJson(child.GetRawJsonValue(), &error);
        if (!record) {
            engine::Debug::LogWarning("ranking entry " + child.Key() + " does not read: " + error);
            continue;
        }
        // A record without its own id takes the node's key, so such entries do not collapse into
        // one under an empty key.
        if (record->UserId.empty()) record->UserId = child.Key();
        out.insert_or_assign(record->UserId, *record);
    }
    return out;
}

void TuoLuo_Firebase_Comp::MergeRanking(ormek::OrderedMap<std::string, PlayerData>& ranking,
                                        const ormek::OrderedMap<std::string, PlayerData>& entries,
                                        bool replace) {
    // With ranking {a: 5, b: 3} and entries {b: 9}, merging gives b: 9, a: 5, while replacing
    // leaves only b: 9. Without replacing, players who have dropped out of the query stay, so the
    // map can grow past kRankingSize.
    if (replace) ranking.clear();
    for (const auto& [id, record] : entries)
        ranking.insert_or_assign(id, record);
    std::vector<std::pair<std::string, PlayerData>> ordered(ranking.begin(), ranking.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.second.Kills > b.second.Kills; });
    // The map is emptied and refilled because its iteration order comes from insertion; assigning
    // to the existing keys would not move them to their sorted places.
    ranking.clear();
    for (auto& [id, record] : ordered)
        ranking.insert_or_assign(id, std::move(record));
}

void TuoLuo_Firebase_Comp::LoadRanking() {
    if (!Database()) {
        gameui::Tip(gameui::Say("Login failed"));
        return;
    }
    auto read = RankingQuery().GetValueAsync();
    // Continues on the main thread, so unlike the listener's handler it may change the map and
    // redraw directly.
    read.ContinueWithOnMainThread([](engine::Task<DataSnapshot> t) {
        auto* game = TuoluoModule::InstanceOrNull();
        if (!game || !game->DataComp) return;
        if (!t.IsCompletedSuccessfully()) {
            gameui::Tip(gameui::Say("Login failed"));
            return;
        }
        // The query delivers the highest kills last; the map keeps them highest first.
        auto entries = ParseRanking(t.Result());
        // An empty result leaves the current ranking and its view as they are.
        if (entries.empty()) return;
        MergeRanking(game->DataComp->RankData(), entries, true);
        TuoLou_RankingView_Comp::RedrawRankings(*game);
    });
}

void TuoLuo_Firebase_Comp::Ranking() {
    // Calling this again while the listener is active does nothing, so changes are not handled
    // twice.
    if (!Database() || rankingListener_.Active()) return;
    rankingListener_ = RankingQuery().AddValueChanged(
        [this](const firebase::database::ValueChangedEventArgs& args) {
            HandleValueChanged(args);
        });
}

void TuoLuo_Firebase_Comp::HandleValueChanged(
    const firebase::database::ValueChangedEventArgs& args) {
    // Called on an SDK thread: the map and the views are only touched on the main loop.
    if (args.DatabaseError) {
        engine::Debug::LogError(args.DatabaseError->Message);
        return;
    }
    auto entries = ParseRanking(args.Snapshot);
    if (entries.empty()) return;
    // Parsing is done before the post, and the entries move into the closure, so the main loop
    // does only the merge and the redraw.
    engine::MainThread::Post([entries = std::move(entries)] {
        auto* game = TuoluoModule::InstanceOrNull();
        if (!game || !game->DataComp) return;
        MergeRanking(game->DataComp->RankData(), entries, false);
        TuoLou_RankingView_Comp::RedrawRankings(*game);
    });
}
