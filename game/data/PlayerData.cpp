/*
 * Builds the player and sign-in records and turns them into JSON text and back. Reading goes in
 * two stages: ParseObject refuses text that is not a JSON object, then the Take overloads, one per
 * kind of value, copy over the members that fit. A member that does not fit therefore costs only
 * itself, while unreadable text gives no record at all. The member names in the writers and
 * readers have to match, or a value is silently lost on the way back.
 */
#include "game/data/PlayerData.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

PlayerData::PlayerData(std::string userId, std::string userName, int32_t nationId,
                       std::string headImage)
    : UserId(std::move(userId)), UserName(std::move(userName)), HeadImage(std::move(headImage)),
      NationId(nationId) {}

PlayerData::PlayerData(std::string userId, std::string userName, int32_t nationId, int32_t headId)
    : UserId(std::move(userId)), UserName(std::move(userName)), HeadId(headId), NationId(nationId) {
}

PlayerData::PlayerData(std::string userId, std::string userName, int32_t nationId,
                       std::string headImage, std::vector<int32_t> hasTuoLuo)
    : PlayerData(std::move(userId), std::move(userName), nationId, std::move(headImage)) {
    // Replaces the default {1}, so an empty list here means a player who owns no top.
    HasTuoLuo = std::move(hasTuoLuo);
}

// Chosen over the previous overload when the fourth argument is an integer head id instead of an
// image string.
PlayerData::PlayerData(std::string userId, std::string userName, int32_t nationId, int32_t headId,
                       std::vector<int32_t> hasTuoLuo)
    : PlayerData(std::move(userId), std::move(userName), nationId, headId) {
    Level = 10;
    HasTuoLuo = std::move(hasTuoLuo);
}

bool PlayerData::IsHaveTuoluo(int32_t id) const {
    return std::find(HasTuoLuo.begin(), HasTuoLuo.end(), id) != HasTuoLuo.end();
}

// The kind is ignored because ItemType has a single value; a second kind would need its own count
// here.
int32_t PlayerData::GetItemAmount(ItemType) const {
    return TimeBombAmount;
}

std::string PlayerData::ToJson() const {
    Json j;
    j["UserId"] = UserId;
    j["UserName"] = UserName;
    j["HeadId"] = HeadId;
    j["HeadImage"] = HeadImage;
    j["NationId"] = NationId;
    j["Kills"] = Kills;
    j["Coin"] = Coin;
    j["Level"] = Level;
    j["Exp"] = Exp;
    j["SelectTL"] = SelectTL;
    j["TimeBombAmount"] = TimeBombAmount;
    j["HasTuoLuo"] = HasTuoLuo;
    // Without an indent argument dump writes a single line. It throws when a string is not valid
    // UTF-8.
    return j.dump();
}

namespace {

// Reads J[KEY] into OUT when it holds a value of OUT's kind; anything else leaves OUT alone.
void Take(const Json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

void Take(const Json& j, const char* key, int32_t& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return;
    if (it->is_number_integer()) {
        // Read as 64 bits so that a number too large for the field is noticed instead of cut:
        // 3000000000 leaves OUT as it was.
        auto v = it->get<int64_t>();
        if (v >= INT32_MIN && v <= INT32_MAX) out = int32_t(v);
    } else {
        double v = it->get<double>();
        // A number written with a fraction or exponent is cut towards zero, 12.9 to 12. The range
        // test has to come first, since converting an out-of-range double to an integer is
        // undefined.
        if (v >= INT32_MIN && v <= INT32_MAX) out = int32_t(v);
    }
}

void Take(const Json& j, const char* key, std::vector<int32_t>& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return;
    // Collected aside so that the list is taken whole or not at all: [1,"x",3] leaves OUT
    // untouched, while [] empties it. Fractions are refused here, unlike in the single-number
    // overload.
    std::vector<int32_t> list;
    for (const Json& item : *it) {
        if (!item.is_number_integer()) return;
        auto v = item.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return;
        list.push_back(int32_t(v));
    }
    out = std::move(list);
}

std::optional<Json> ParseObject(const std::string& text, std::string* error) {
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "not JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        if (error) *error = "not a JSON object";
        return std::nullopt;
    }
    return j;
}

} // namespace

std::optional<PlayerData> PlayerData::FromJson(const std::string& text, std::string* error) {
    auto j = ParseObject(text, error);
    if (!j) return std::nullopt;
    PlayerData d;
    Take(*j, "UserId", d.UserId);
    Take(*j, "UserName", d.UserName);
    Take(*j, "HeadId", d.HeadId);
    Take(*j, "HeadImage", d.HeadImage);
    Take(*j, "NationId", d.NationId);
    Take(*j, "Kills", d.Kills);
    Take(*j, "Coin", d.Coin);
    Take(*j, "Level", d.Level);
    Take(*j, "Exp", d.Exp);
    Take(*j, "SelectTL", d.SelectTL);
    Take(*j, "TimeBombAmount", d.TimeBombAmount);
    Take(*j, "HasTuoLuo", d.HasTuoLuo);
    return d;
}

std::string AccountInfo::ToJson() const {
    Json j;
    j["AccountType"] = int32_t(AccountType);
    j["Email"] = Email;
    j["Password"] = Password;
    j["GoogleToken"] = GoogleToken;
    return j.dump();
}

// Text from here reads back with empty credentials, which is how TuoluoDataComp::GetAccountInfo
// knows to fetch them from the credential store.
std::string AccountInfo::ToPublicJson() const {
    Json j;
    j["AccountType"] = int32_t(AccountType);
    j["Email"] = Email;
    return j.dump();
}

std::optional<AccountInfo> AccountInfo::FromJson(const std::string& text, std::string* error) {
    auto j = ParseObject(text, error);
    if (!j) return std::nullopt;
    AccountInfo a;
    int32_t type = 0;
    Take(*j, "AccountType", type);
    // Checked before the cast so that no value outside the enumeration gets in: 7 leaves the type
    // at Tourist. The bound has to grow with the enumeration.
    if (type >= 0 && type <= 3) a.AccountType = ::AccountType(type);
    Take(*j, "Email", a.Email);
    Take(*j, "Password", a.Password);
    Take(*j, "GoogleToken", a.GoogleToken);
    return a;
}
