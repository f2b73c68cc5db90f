/*
 * Owns the signed-in player's record and carries its changes to the local preferences and, for
 * email and Google accounts, to the cloud. The usual path is a method that alters playerData and
 * then calls Commit, which stores the whole record locally and queues it with the cloud writer.
 * Until SetPlayerData has set islogin, changes stay in memory only. The sign-in is split between
 * two stores, its public part in the preferences and its secrets in the credential store.
 * PushRecord keeps the ranking separately, under its own cloud node.
 */
#include "game/data/TuoluoDataComp.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/CredentialStore.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "game/TuoluoModule.h"
#include "game/data/CloudRecordWriter.h"
#include "game/main.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/SoundModule/SoundModule.h"
#include "ormek/Modules/UmengModule/UmengModule.h"

using Json = nlohmann::ordered_json;
using engine::PlayerPrefs;

namespace {

// Secrets are stored and found under these names; changing one would leave secrets already stored
// out of reach.
constexpr const char* kPasswordSecret = "AccountInfo.Password";
constexpr const char* kGoogleTokenSecret = "AccountInfo.GoogleToken";
constexpr float kCloudRetrySeconds = 15;

// The first free backup key for a damaged stored text.
std::string BackupKey(const std::string& key) {
    // For a key K the names tried are K.damaged, K.damaged.1 and so on up to K.damaged.999, which
    // is returned even if taken.
    std::string name = key + ".damaged";
    for (int i = 1; PlayerPrefs::HasKey(name) && i < 1000; ++i)
        name = key + ".damaged." + std::to_string(i);
    return name;
}

void KeepDamaged(const std::string& key, const std::string& text, const std::string& why) {
    std::string backup = BackupKey(key);
    PlayerPrefs::SetString(backup, text);
    engine::Debug::LogWarning("The stored " + key + " does not read (" + why + "); kept as " +
                              backup + ", a fresh one takes its place");
}

// TimeBombAmount is not among these children; callers that want it written add it themselves.
Json UserChildren(const PlayerData& d) {
    Json j;
    j["UserId"] = d.UserId;
    j["UserName"] = d.UserName;
    j["HeadImage"] = d.HeadImage;
    j["HeadId"] = d.HeadId;
    j["NationId"] = d.NationId;
    j["Kills"] = d.Kills;
    j["Coin"] = d.Coin;
    j["Level"] = d.Level;
    j["Exp"] = d.Exp;
    j["SelectTL"] = d.SelectTL;
    j["HasTuoLuo"] = d.HasTuoLuo;
    return j;
}

} // namespace

TuoluoDataComp::TuoluoDataComp() : cloud_(std::make_unique<CloudRecordWriter>()) {}
// Defined here, where CloudRecordWriter is a complete type, as the unique_ptr needs that to delete
// it.
TuoluoDataComp::~TuoluoDataComp() = default;

void TuoluoDataComp::Load(ormek::ModelBase* module, const ormek::Args&) {
    ormek::ModelCompBase<TuoluoModule>::Load(module, {});
    nationId = PlayerPrefs::GetInt(kNationIdKey, 51);
    playerData = ::PlayerData("", "", 51, std::string());
    tuoluoDatas = module->LoadAsset<::TuoluoDatas>("Data", "TuoluoDatas");
    aiDatas = module->LoadAsset<::AIDatas>("Data", "AIDatas");
    // LoadEnd is reached only with both tables present; otherwise the error is logged and loading
    // is not reported as finished.
    if (!tuoluoDatas || !aiDatas) {
        engine::Debug::LogError("TuoluoDataComp: the tables TuoluoDatas and AIDatas did not load");
        return;
    }
    ormek::ModelCompBase<>::LoadEnd();
}

void TuoluoDataComp::Start(const ormek::Args& args) {
    ormek::ModelCompBase<TuoluoModule>::Start(args);
    if (auto* sound = ormek::SoundModule::InstanceOrNull(); sound && MyModule) {
        sound->SetEffectMusicValue(MyModule->ModuleName, GetAppSoundValue());
        sound->SetBackMusicValue(MyModule->ModuleName, GetAppMusicValue());
    }
    if (MyModule)
        MyModule->VP(kCloudRetrySeconds, int32_t(kCloudRetrySeconds * 1000), [this] {
            // Updates left from a cloud account stay queued while no such account is signed in,
            // and go out once one is.
            if (cloud_->HasPending() && IsCloudAccount()) cloud_->Retry();
        });
}

void TuoluoDataComp::Close() {
    ormek::ModelCompBase<TuoluoModule>::Close();
}

float TuoluoDataComp::GetAppSoundValue() {
    return PlayerPrefs::GetFloat(kSoundKey, 1);
}

float TuoluoDataComp::GetAppMusicValue() {
    return PlayerPrefs::GetFloat(kMusicKey, 1);
}

void TuoluoDataComp::SetAppSoundValue(float value) {
    PlayerPrefs::SetFloat(kSoundKey, value);
}

void TuoluoDataComp::SetAppMusicValue(float value) {
    PlayerPrefs::SetFloat(kMusicKey, value);
}

void TuoluoDataComp::SetNationId(int32_t nation) {
    // The preference is written even when nobody is signed in; the record and the cloud follow
    // only after sign-in.
    PlayerPrefs::SetInt(kNationIdKey, nation);
    if (islogin) {
        playerData.NationId = nation;
        Commit();
    }
}

std::optional<PlayerData> TuoluoDataComp::GetPlayerData() {
    if (!PlayerPrefs::HasKey(kPlayerDataKey)) return std::nullopt;
    std::string text = PlayerPrefs::GetString(kPlayerDataKey);
    std::string error;
    auto data = ::PlayerData::FromJson(text, &error);
    if (!data) {
        // The copy is made before the key is deleted. With the key gone, the next call finds no
        // record and does not make another backup.
        KeepDamaged(kPlayerDataKey, text, error);
        PlayerPrefs::DeleteKey(kPlayerDataKey);
    }
    return data;
}

void TuoluoDataComp::SetPlayerData(const ::PlayerData& data) {
    playerData = data;
    PlayerPrefs::SetString(kPlayerDataKey, playerData.ToJson());
    // Has to precede SetNationId and IsCloudAccount: both test it, and the Commit inside
    // SetNationId would otherwise not happen.
    islogin = true;
    SetNationId(playerData.NationId);
    if (auto* language = ormek::LanguageModule::InstanceOrNull())
        language->ChanageLanguage(main::GetLanguage());
    engine::Debug::Log("SetPlayerData" + playerData.ToJson());
    if (IsCloudAccount()) SaveUserData();
}

void TuoluoDataComp::SavePlayerData() {
    if (!islogin) return;
    PlayerPrefs::SetString(kPlayerDataKey, playerData.ToJson());
}

std::optional<AccountInfo> TuoluoDataComp::GetAccountInfo() {
    if (!PlayerPrefs::HasKey(kAccountInfoKey)) return std::nullopt;
    std::string text = PlayerPrefs::GetString(kAccountInfoKey);
    std::string error;
    auto info = AccountInfo::FromJson(text, &error);
    if (!info) {
        KeepDamaged(kAccountInfoKey, text, error);
        PlayerPrefs::DeleteKey(kAccountInfoKey);
        return std::nullopt;
    }
    if (!info->Password.empty() || !info->GoogleToken.empty()) {
        // An older value with the credentials in the clear: move them to the protected store.
        SetAccountInfo(*info);
        // Both credentials are already in INFO, so the credential store need not be asked.
        return info;
    }
    // A secret the store does not return leaves its field empty, and the account is still
    // returned.
    if (auto password = engine::CredentialStore::Load(kPasswordSecret)) info->Password = *password;
    if (auto token = engine::CredentialStore::Load(kGoogleTokenSecret)) info->GoogleToken = *token;
    return info;
}

void TuoluoDataComp::SetAccountInfo(const AccountInfo& info) {
    auto keep = [](const char* name, const std::string& secret) {
        // An empty secret erases the stored one, so going from an email sign-in to a Google one,
        // whose Password is empty, does not leave the old password behind. A refused store is
        // logged and not reported to the caller.
        if (secret.empty()) {
            engine::CredentialStore::Erase(name);
        } else if (!engine::CredentialStore::Store(name, secret)) {
            engine::Debug::LogError("AccountInfo: the credential store refused the sign-in secret");
        }
    };
    keep(kPasswordSecret, info.Password);
    keep(kGoogleTokenSecret, info.GoogleToken);
    PlayerPrefs::SetString(kAccountInfoKey, info.ToPublicJson());
}

bool TuoluoDataComp::IsCloudAccount() {
    // An empty UserId must not pass: the path "users/" + UserId would then name the parent of all
    // user nodes instead of one of them.
    if (!islogin || playerData.UserId.empty()) return false;
    if (!PlayerPrefs::HasKey(kAccountInfoKey)) return false;
    // Reads the public part only, without touching the credential store. Text that does not parse
    // counts as no cloud account and is left in place for GetAccountInfo to deal with.
    auto info = AccountInfo::FromJson(PlayerPrefs::GetString(kAccountInfoKey));
    return info &&
           (info->AccountType == AccountType::Email || info->AccountType == AccountType::Google);
}

// The local copy is written first and does not depend on the cloud. The cloud gets the whole
// record, so one call covers however many fields the caller changed.
void TuoluoDataComp::Commit() {
    SavePlayerData();
    if (!IsCloudAccount()) return;
    Json children = UserChildren(playerData);
    children["TimeBombAmount"] = playerData.TimeBombAmount;
    cloud_->Update("users/" + playerData.UserId, children.dump());
}

void TuoluoDataComp::AddCoin(int32_t addcoin) {
    playerData.Coin += addcoin;
    Commit();
}

// Changes memory only, so that AddReward can store coins and experience with one Commit. The level
// rises when Exp goes above 1000, not at 1000: 950 + 100 gives 1050, which becomes one more level
// and Exp 50.
void TuoluoDataComp::ApplyExp(int32_t addexp) {
    playerData.Exp += addexp;
    if (playerData.Exp > 1000) {
        playerData.Exp -= 1000;
        playerData.Level += 1;
    }
}

void TuoluoDataComp::AddExp(int32_t addexp) {
    ApplyExp(addexp);
    Commit();
}

void TuoluoDataComp::AddKills(int32_t kill) {
    playerData.Kills += kill;
    Commit();
}

void TuoluoDataComp::AddItem(ItemType, int32_t amount) {
    playerData.TimeBombAmount += amount;
    Commit();
}

void TuoluoDataComp::AddTuoLou(int32_t tid) {
    // Appended without a search for TID. A repeated id would not change what IsHaveTuoluo answers,
    // but it would be stored and sent.
    playerData.HasTuoLuo.push_back(tid);
    Commit();
}

void TuoluoDataComp::SetSelectTL(int32_t select) {
    playerData.SelectTL = select;
    Commit();
}

void TuoluoDataComp::SetHeadId(int32_t headId) {
    playerData.HeadId = headId;
    // A numbered head replaces a picture, so the two are changed together and stored by the same
    // Commit.
    playerData.HeadImage.clear();
    Commit();
}

void TuoluoDataComp::ChanageName(const std::string& uname) {
    playerData.UserName = uname;
    Commit();
}

void TuoluoDataComp::BuyTuoLou(int32_t tid, int32_t price) {
    // Coin is not compared with the price here, so checking that the player can pay is up to the
    // caller. Payment and top go into one Commit, so neither is stored without the other.
    playerData.Coin -= price;
    playerData.HasTuoLuo.push_back(tid);
    Commit();
    ormek::UmengModule::Buy("tuoluo_" + std::to_string(tid), 1, price);
}

void TuoluoDataComp::BuyItem(ItemType, int32_t amount, int32_t price) {
    playerData.Coin -= price;
    playerData.TimeBombAmount += amount;
    Commit();
    // PRICE is the total, while the report takes a unit price: 3 bombs for 300 are reported at 100
    // each. The test on AMOUNT avoids dividing by zero.
    ormek::UmengModule::Buy("time_bomb", amount, amount > 0 ? double(price) / amount : price);
}

void TuoluoDataComp::AddReward(int32_t addcoin, int32_t addexp) {
    playerData.Coin += addcoin;
    ApplyExp(addexp);
    Commit();
    ormek::UmengModule::Bonus(addcoin, ormek::BonusSource::PlayerGift);
}

namespace {

// A name missing from ALL makes at() throw, so each key given to TUOLUO_USER_WRITE has to be one
// that UserChildren or the macro body supplies.
Json Pick(const Json& all, std::initializer_list<const char*> keys) {
    Json j = Json::object();
    for (const char* key : keys)
        j[key] = all.at(key);
    return j;
}

} // namespace

// Generates methods that send only the named children of the user node, leaving its other children
// as they are. They write nothing to the preferences; that is the work of SavePlayerData and
// Commit. TimeBombAmount is added to the full set so that Pick can find it for SaveUserDataByItem.
#define TUOLUO_USER_WRITE(NAME, ...)                                                               \
    void TuoluoDataComp::NAME() {                                                                  \
        if (!IsCloudAccount()) return;                                                             \
        Json all = UserChildren(playerData);                                                       \
        all["TimeBombAmount"] = playerData.TimeBombAmount;                                         \
        cloud_->Update("users/" + playerData.UserId, Pick(all, {__VA_ARGS__}).dump());             \
    }

// Unlike Commit, this list leaves TimeBombAmount out, so the amount in the cloud stays as it is.
// Further down, Level travels with Exp because ApplyExp can change both.
TUOLUO_USER_WRITE(SaveUserData, "UserId", "UserName", "HeadImage", "HeadId", "NationId", "Kills",
                  "Coin", "Level", "Exp", "SelectTL", "HasTuoLuo")
TUOLUO_USER_WRITE(SaveUserDataByUserName, "UserName")
TUOLUO_USER_WRITE(SaveUserDataByHeadImage, "HeadImage")
TUOLUO_USER_WRITE(SaveUserDataByKills, "Kills")
TUOLUO_USER_WRITE(SaveUserDataByCoin, "Coin")
TUOLUO_USER_WRITE(SaveUserDataByExp, "Level", "Exp")
TUOLUO_USER_WRITE(SaveUserDataByHeadId, "HeadId", "HeadImage")
TUOLUO_USER_WRITE(SaveUserDataByNationId, "NationId")
TUOLUO_USER_WRITE(SaveUserDataBySelectTL, "SelectTL")
TUOLUO_USER_WRITE(SaveUserDataByHasTuoLuo, "HasTuoLuo")
TUOLUO_USER_WRITE(SaveUserDataByItem, "TimeBombAmount")
#undef TUOLUO_USER_WRITE

void TuoluoDataComp::PushRecord() {
    rankData.insert_or_assign(playerData.UserId, playerData);
    // The entries are copied out, so clearing rankData below does not lose them. They go back with
    // the most kills first, and the stable sort keeps players with equal kills in their former
    // order.
    std::vector<std::pair<std::string, ::PlayerData>> entries(rankData.begin(), rankData.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second.Kills > b.second.Kills; });
    rankData.clear();
    for (auto& [id, data] : entries)
        rankData.insert_or_assign(id, std::move(data));
    // Runs before the account test, so listeners hear of the new order for local players too.
    if (RankingChanged) RankingChanged();
    if (!IsCloudAccount()) return;
    // The ranking node gets only what identifies the player and the kill count; coins, level and
    // owned tops stay in the user node.
    Json j;
    j["UserId"] = playerData.UserId;
    j["UserName"] = playerData.UserName;
    j["HeadId"] = playerData.HeadId;
    j["HeadImage"] = playerData.HeadImage;
    j["NationId"] = playerData.NationId;
    j["Kills"] = playerData.Kills;
    cloud_->Update("ranking/" + playerData.UserId, j.dump());
}
