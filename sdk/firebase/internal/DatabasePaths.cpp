/*
 * Works out where a path leads in a JSON tree, who may touch it and in which order children come.
 * Paths are split into segments first, and the access checks and tree functions take those
 * segments. LimitToLast relies on OrderedChildKeys, which compares a rank per JSON type, then the
 * value, then the key. No state is kept between calls.
 */
#include "sdk/firebase/internal/DatabasePaths.h"

#include <algorithm>

namespace firebase::internal {

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // An empty segment has end equal to start and is dropped. For "a/b", start goes 0, 2, 4
        // and the loop ends past size 3.
        if (end > start) out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string JoinPath(const std::vector<std::string>& segments) {
    std::string out;
    for (const auto& s : segments) {
        if (!out.empty()) out += '/';
        out += s;
    }
    return out;
}

bool IsValidKey(const std::string& key) {
    if (key.empty() || key.size() > 768) return false;
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and count as control
    // characters.
    for (unsigned char c : key)
        if (c < 0x20 || c == 0x7f || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' ||
            c == '/')
            return false;
    return true;
}

bool CanRead(const std::string& uid, const std::vector<std::string>& path) {
    if (uid.empty() || path.empty()) return false;
    if (path[0] == "ranking") return true;
    return path[0] == "users" && path.size() >= 2 && path[1] == uid;
}

bool CanWrite(const std::string& uid, const std::vector<std::string>& path) {
    // Two segments are required, so no user can write the whole "users" or "ranking" node.
    if (uid.empty() || path.size() < 2) return false;
    return (path[0] == "users" || path[0] == "ranking") && path[1] == uid;
}

namespace {

int Rank(const nlohmann::json* v) {
    if (!v || v->is_null()) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 2 : 1;
    if (v->is_number()) return 3;
    if (v->is_string()) return 4;
    return 5;
}

} // namespace

std::vector<std::string> OrderedChildKeys(const nlohmann::json& object,
                                          const std::string& orderBy) {
    std::vector<std::string> keys;
    if (!object.is_object()) return keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    if (orderBy.empty()) return keys; // objects keep their keys sorted
    auto member = [&](const std::string& key) -> const nlohmann::json* {
        const auto& child = object.at(key);
        if (!child.is_object()) return nullptr;
        auto found = child.find(orderBy);
        return found == child.end() ? nullptr : &*found;
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
        const nlohmann::json* va = member(a);
        const nlohmann::json* vb = member(b);
        int ra = Rank(va), rb = Rank(vb);
        if (ra != rb) return ra < rb;
        // Equal ranks of 3 or 4 mean both members exist and share a type, so both pointers can be
        // dereferenced.
        if (ra == 3) {
            double da = va->get<double>(), db = vb->get<double>();
            if (da != db) return da < db;
        } else if (ra == 4) {
            const auto& sa = va->get_ref<const std::string&>();
            const auto& sb = vb->get_ref<const std::string&>();
            if (sa != sb) return sa < sb;
        }
        return a < b;
    });
    return keys;
}

nlohmann::json LimitToLast(const nlohmann::json& object, const std::string& orderBy, size_t limit) {
    if (!object.is_object()) return object;
    auto keys = OrderedChildKeys(object, orderBy);
    nlohmann::json out = nlohmann::json::object();
    // With 5 keys and a limit of 2, first is 3. The size test keeps the unsigned subtraction from
    // wrapping when there are fewer keys than the limit.
    size_t first = keys.size() > limit ? keys.size() - limit : 0;
    for (size_t i = first; i < keys.size(); ++i)
        out[keys[i]] = object.at(keys[i]);
    // The result is an object sorted by key again, so a caller that needs the query order must
    // call OrderedChildKeys on it.
    return out;
}

nlohmann::json ValueAt(const nlohmann::json& root, const std::vector<std::string>& segments,
                       size_t from) {
    const nlohmann::json* node = &root;
    for (size_t i = from; i < segments.size(); ++i) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(segments[i]);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return *node;
}

void SetValueAt(nlohmann::json& root, const std::vector<std::string>& segments, size_t from,
                const nlohmann::json& value) {
    if (from >= segments.size()) {
        root = value;
        return;
    }
    if (!root.is_object()) {
        // Nothing can lie below a non-object, so a removal stops here, while a real value replaces
        // a scalar in the way with an object.
        if (value.is_null()) return;
        root = nlohmann::json::object();
    }
    auto& child = root[segments[from]];
    SetValueAt(child, segments, from + 1, value);
    // Indexing above creates a missing child as null, and this erases it again. Pruning repeats as
    // the recursion unwinds: removing a/b from {"a":{"b":1}} empties "a", which then goes too,
    // leaving {}.
    if (child.is_null() || (child.is_object() && child.empty())) root.erase(segments[from]);
}

} // namespace firebase::internal
