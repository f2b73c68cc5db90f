#pragma once
// The player's record, the stored sign-in and the enumerations they use. Both records travel
// as one-line JSON objects whose members are named and ordered as the fields below.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ormek/data/DataType.h"

enum class AccountType : int32_t { Tourist = 0, Email = 1, Google = 2, Anonymously = 3 };
ORMEK_ENUM_NAMES(AccountType, Tourist, Email, Google, Anonymously)

enum class ItemType : int32_t { TimeBomb = 0 };
ORMEK_ENUM_NAMES(ItemType, TimeBomb)

class PlayerData {
public:
    std::string UserId;
    std::string UserName;
    int32_t HeadId = 0;
    std::string HeadImage;
    int32_t NationId = 0;
    int32_t Kills = 0;
    int32_t Coin = 0;
    int32_t Level = 0;
    int32_t Exp = 0;
    int32_t SelectTL = 0;
    int32_t TimeBombAmount = 1;
    std::vector<int32_t> HasTuoLuo{1};

    // Owns top 1 and holds one time bomb.
    PlayerData() = default;
    PlayerData(std::string userId, std::string userName, int32_t nationId, std::string headImage);
    PlayerData(std::string userId, std::string userName, int32_t nationId, int32_t headId);
    PlayerData(std::string userId, std::string userName, int32_t nationId, std::string headImage,
               std::vector<int32_t> hasTuoLuo);
    // Starts at level 10.
    PlayerData(std::string userId, std::string userName, int32_t nationId, int32_t headId,
               std::vector<int32_t> hasTuoLuo);

    bool IsHaveTuoluo(int32_t id) const;
    int32_t GetItemAmount(ItemType itype) const;

    // One line, members in declaration order.
    std::string ToJson() const;
    // A record from JSON text: members that are absent (or of the wrong kind) keep the values
    // of PlayerData(). Empty, with ERROR set, when the text is no JSON object.
    static std::optional<PlayerData> FromJson(const std::string& text,
                                              std::string* error = nullptr);

    bool operator==(const PlayerData&) const = default;
};

class AccountInfo {
public:
    ::AccountType AccountType = ::AccountType::Tourist;
    std::string Email;
    std::string Password;
    std::string GoogleToken;

    AccountInfo() = default;
    explicit AccountInfo(::AccountType type) : AccountType(type) {}
    AccountInfo(::AccountType type, std::string email, std::string password)
        : AccountType(type), Email(std::move(email)), Password(std::move(password)) {}
    AccountInfo(::AccountType type, std::string googleToken)
        : AccountType(type), GoogleToken(std::move(googleToken)) {}

    // Every member, in order (the credentials included): for callers that need the full form.
    std::string ToJson() const;
    // The form kept in the preferences: the credentials left out.
    std::string ToPublicJson() const;
    static std::optional<AccountInfo> FromJson(const std::string& text,
                                               std::string* error = nullptr);

    bool operator==(const AccountInfo&) const = default;
};
