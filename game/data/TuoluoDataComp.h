#pragma once
// Everything the game remembers: the two design tables, the player's record, the stored
// sign-in, the nation, the volumes and an in-memory ranking. The record lives in the player
// preferences as one JSON text, rewritten after every change; for a cloud account every
// saved change is also written to the cloud, and a failed write is retried later.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/data/PlayerData.h"
#include "game/data/TuoluoData.h"
#include "ormek/ModelCompBase.h"
#include "ormek/data/OrderedMap.h"

class TuoluoModule;
class CloudRecordWriter;
extern template class ormek::ModelCompBase<TuoluoModule>;

class TuoluoDataComp : public ormek::ModelCompBase<TuoluoModule> {
public:
    TuoluoDataComp();
    ~TuoluoDataComp() override;

    std::shared_ptr<::AIDatas> aiDatas;
    std::shared_ptr<::TuoluoDatas> tuoluoDatas;
    ::PlayerData playerData;
    bool islogin = false;
    ormek::OrderedMap<std::string, ::PlayerData> rankData; // in rank order
    int32_t nationId = 51;

    ::AIDatas* AIDatas() const { return aiDatas.get(); }
    ::TuoluoDatas* TuoluoDatas() const { return tuoluoDatas.get(); }
    ::PlayerData& PlayerData() { return playerData; }
    bool IsLogin() const { return islogin; }
    int32_t NationId() const { return nationId; }
    ormek::OrderedMap<std::string, ::PlayerData>& RankData() { return rankData; }
    void SetRankData(ormek::OrderedMap<std::string, ::PlayerData> data) {
        rankData = std::move(data);
    }

    // Called after PushRecord has re-ordered the ranking (the home view redraws its preview).
    std::function<void()> RankingChanged;

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    void Start(const ormek::Args& args) override;
    void Close() override;

    // Settings.
    float GetAppSoundValue();
    float GetAppMusicValue();
    void SetAppSoundValue(float value);
    void SetAppMusicValue(float value);
    void SetNationId(int32_t nationId);

    // Record and account.
    // The stored record; none when there is none. A stored text that does not read is moved
    // to a backup key (logged), so that nothing is lost and a fresh record can take its place.
    std::optional<::PlayerData> GetPlayerData();
    void SetPlayerData(const ::PlayerData& data);
    void SavePlayerData();
    // The stored sign-in; its password and Google token come from the credential store.
    std::optional<AccountInfo> GetAccountInfo();
    void SetAccountInfo(const AccountInfo& info);

    // Changes to the record; each saves at once.
    void AddCoin(int32_t addcoin);
    // A level takes more than 1000: at most one level step per call.
    void AddExp(int32_t addexp);
    void AddKills(int32_t kill);
    void AddItem(ItemType itype, int32_t amount);
    void AddTuoLou(int32_t tid);
    void SetSelectTL(int32_t select);
    void SetHeadId(int32_t headId);
    void ChanageName(const std::string& uname);
    // Purchases change several members and save them in one write.
    void BuyTuoLou(int32_t tid, int32_t price);
    void BuyItem(ItemType itype, int32_t amount, int32_t price);
    // The battle's payout (coins, then experience with its level rule) in one write.
    void AddReward(int32_t addcoin, int32_t addexp);

    // Cloud writes: partial updates of "users"/UserId.
    void SaveUserData();
    void SaveUserDataByUserName();
    void SaveUserDataByHeadImage();
    void SaveUserDataByKills();
    void SaveUserDataByCoin();
    void SaveUserDataByExp();
    void SaveUserDataByHeadId();
    void SaveUserDataByNationId();
    void SaveUserDataBySelectTL();
    void SaveUserDataByHasTuoLuo();
    void SaveUserDataByItem();
    // The player's own ranking entry: into rankData (re-ordered by Kills, stable), then to
    // "ranking"/UserId.
    void PushRecord();

    // True for a signed-in e-mail or Google account: its record is also kept in the cloud.
    bool IsCloudAccount();

    // Preference keys.
    static constexpr const char* kNationIdKey = "NationId";
    static constexpr const char* kPlayerDataKey = "PlayerData";
    static constexpr const char* kAccountInfoKey = "AccountInfo";
    static constexpr const char* kSoundKey = "AppSoundValue";
    static constexpr const char* kMusicKey = "AppMusicValue";

private:
    void ApplyExp(int32_t addexp);
    // Saves the record and, for a cloud account, writes it to the cloud.
    void Commit();
    std::unique_ptr<CloudRecordWriter> cloud_;
};
