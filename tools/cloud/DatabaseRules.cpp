/*
 * Decides which addresses of the database tree a signed-in user may touch and which JSON a node
 * may store. Address text is cut into checked segments, and the permission checks then work on
 * those segments or on the node they name. A node's value is compared member by member with one
 * table, which a shorter list narrows for the ranking. A bad address comes back as nullopt,
 * refused access as false, and a refused value as a sentence saying why, so an empty string means
 * the value passed.
 */
#include "tools/cloud/DatabaseRules.h"

#include <limits>

namespace cloud {
namespace {

enum class Kind { Text, Int32, Int32List };

// Int32 members leave maxSize at 0, and CheckMember does not read it for them.
struct Member {
    const char* name;
    Kind kind;
    size_t maxSize; // bytes of text, or entries of a list
};

// The player record's members; the ranking entry holds a subset of them.
const Member kUserMembers[] = {
    {"UserId", Kind::Text, 128},
    {"UserName", Kind::Text, 128},
    {"HeadId", Kind::Int32, 0},
    {"HeadImage", Kind::Text, 2048},
    {"NationId", Kind::Int32, 0},
    {"Kills", Kind::Int32, 0},
    {"Coin", Kind::Int32, 0},
    {"Level", Kind::Int32, 0},
    {"Exp", Kind::Int32, 0},
    {"SelectTL", Kind::Int32, 0},
    {"TimeBombAmount", Kind::Int32, 0},
    {"HasTuoLuo", Kind::Int32List, 1024},
};
// A name listed here must also stand in kUserMembers, because ValidateNode looks it up there first
// and takes its kind and size from that entry.
const char* kRankingMembers[] = {"UserId", "UserName", "HeadId", "HeadImage", "NationId", "Kills"};

bool IsInt32(const nlohmann::json& v) {
    // Unsigned values are compared as uint64_t: 18446744073709551615 read as int64_t would turn
    // into -1 and pass the range check below. Floats such as 5.0 are refused, as they are not
    // integer values to the library.
    if (v.is_number_unsigned())
        return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max());
    if (!v.is_number_integer()) return false;
    int64_t n = v.get<int64_t>();
    return n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
}

std::string CheckMember(const Member& m, const nlohmann::json& v) {
    std::string name = m.name;
    switch (m.kind) {
    case Kind::Text:
        if (!v.is_string()) return name + " must be a string";
        if (v.get_ref<const std::string&>().size() > m.maxSize) {
            return name + " is longer than " + std::to_string(m.maxSize) + " bytes";
        }
        return {};
    case Kind::Int32:
        return IsInt32(v) ? std::string() : name + " must be a 32-bit integer";
    case Kind::Int32List:
        if (!v.is_array()) return name + " must be a list of 32-bit integers";
        // The limit is inclusive, so a list of exactly 1024 entries passes, and it is tested
        // before the entries are walked.
        if (v.size() > m.maxSize) {
            return name + " holds more than " + std::to_string(m.maxSize) + " entries";
        }
        for (const auto& e : v) {
            if (!IsInt32(e)) return name + " must be a list of 32-bit integers";
        }
        return {};
    }
    return {};
}

const Member* FindMember(const std::string& name) {
    for (const auto& m : kUserMembers) {
        if (name == m.name) return &m;
    }
    return nullptr;
}

bool ValidSegment(const std::string& s) {
    if (s.empty() || s.size() > 768) return false;
    // The unsigned type matters: bytes of UTF-8 text from 0x80 up would be negative in a signed
    // char, fall below 0x20 and be refused.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f || c == '.' || c == '#' || c == '$' || c == '[' || c == ']') {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<std::string>> Split(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The <= lets a trailing slash yield one last empty segment, which ValidSegment refuses: for
    // "a/" the second round starts at 2, the text's size. Without a further slash, start becomes
    // size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t slash = text.find('/', start);
        if (slash == std::string::npos) slash = text.size();
        std::string segment = text.substr(start, slash - start);
        if (!ValidSegment(segment)) return std::nullopt;
        out.push_back(std::move(segment));
        start = slash + 1;
    }
    return out;
}

} // namespace

std::optional<std::vector<std::string>> ParseDatabasePath(const std::string& urlPath) {
    const std::string suffix = ".json";
    if (urlPath.size() < suffix.size() + 1 || urlPath[0] != '/' ||
        urlPath.compare(urlPath.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    std::string inner = urlPath.substr(1, urlPath.size() - 1 - suffix.size());
    while (!inner.empty() && inner.back() == '/')
        inner.pop_back();
    // "/.json" is the top of the tree and gives an empty list, which differs from nullopt; callers
    // must check the size before indexing. Only trailing slashes were dropped, so "//users.json"
    // still fails on its empty first segment.
    if (inner.empty()) return std::vector<std::string>{};
    return Split(inner);
}

// Slashes are dropped at both ends here, so "/Kills/" equals "Kills". A key with nothing left is
// refused, since it would name no child.
std::optional<std::vector<std::string>> ParseKeyPath(const std::string& key) {
    std::string inner = key;
    while (!inner.empty() && inner.front() == '/')
        inner.erase(inner.begin());
    while (!inner.empty() && inner.back() == '/')
        inner.pop_back();
    if (inner.empty()) return std::nullopt;
    return Split(inner);
}

// Because an empty path is refused, a path that passes has at least one segment. The bare "users"
// root is refused too, which keeps a listing of all players out of reach.
bool MayRead(const std::vector<std::string>& path, const std::string& uid) {
    if (uid.empty() || path.empty()) return false;
    if (path[0] == "ranking") return true;
    return path[0] == "users" && path.size() >= 2 && path[1] == uid;
}

bool MayWrite(const NodeKey& node, const std::string& uid) {
    return !uid.empty() && (node.root == "users" || node.root == "ranking") && node.key == uid;
}

std::string ValidateNode(const NodeKey& node, const nlohmann::json& value) {
    // Null stands for a node that is being removed, so there are no members to check.
    if (value.is_null()) return {};
    if (!value.is_object()) return node.root + "/" + node.key + " must be an object";
    if (value.dump().size() > kMaxNodeBytes) {
        return "the record is larger than " + std::to_string(kMaxNodeBytes) + " bytes";
    }
    bool ranking = node.root == "ranking";
    for (const auto& [name, member] : value.items()) {
        const Member* m = FindMember(name);
        bool allowed = m != nullptr;
        // A ranking entry needs the name in both lists: "Coin" is known for a player but is
        // reported as unknown in the ranking.
        if (allowed && ranking) {
            allowed = false;
            for (const char* r : kRankingMembers)
                allowed = allowed || name == r;
        }
        if (!allowed) return "unknown member " + name;
        if (std::string why = CheckMember(*m, member); !why.empty()) return why;
    }
    // Readers key the ranking by the record's UserId, so it must name the node's owner.
    if (auto it = value.find("UserId"); it != value.end() && *it != node.key) {
        return "UserId must be the id of the record's owner";
    }
    return {};
}

} // namespace cloud
