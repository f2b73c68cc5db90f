// "prefab": an object template written out in the file, where a run of similar children
// (a grid of a hundred flag toggles) is written once:
//
//   {"generator": "prefab", "template": {"name": "View", "children": [
//       {"repeat": {"count": 100, "columns": 10, "start": [-450, 300], "step": [100, -72]},
//        "object": {"name": "nation_{i}", "transform": {"type": "RectTransform"}, ...}}]}}
//
// Each copy has "{i}" (0 to count - 1) replaced in every text, and its anchored position set
// to start + (column * step x, row * step y). Makes the Prefab "<stem>".
#include "tools/resbuild/generators/Generators.h"

namespace resbuild {

namespace {

void ReplaceIndex(nlohmann::json& j, const std::string& index) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        for (size_t at = s.find("{i}"); at != std::string::npos; at = s.find("{i}", at))
            s.replace(at, 3, index);
        j = s;
    } else if (j.is_array() || j.is_object()) {
        for (auto& v : j)
            ReplaceIndex(v, index);
    }
}

bool Pair(const nlohmann::json& j, double out[2]) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out[0] = j[0].get<double>();
    out[1] = j[1].get<double>();
    return true;
}

bool Expand(nlohmann::json& object, const std::string& where, std::string* error) {
    if (!object.is_object()) {
        *error = where + ": expected an object";
        return false;
    }
    auto children = object.find("children");
    if (children == object.end()) return true;
    if (!children->is_array()) {
        *error = where + "/children: expected a list";
        return false;
    }
    nlohmann::json expanded = nlohmann::json::array();
    for (size_t i = 0; i < children->size(); ++i) {
        std::string at = where + "/children/" + std::to_string(i);
        nlohmann::json& child = (*children)[i];
        if (!child.is_object() || !child.contains("repeat")) {
            if (!Expand(child, at, error)) return false;
            expanded.push_back(std::move(child));
            continue;
        }
        const auto& r = child["repeat"];
        double start[2] = {0, 0}, step[2] = {0, 0};
        int count = r.is_object() ? r.value("count", -1) : -1;
        int columns = r.is_object() ? r.value("columns", count) : 0;
        if (count < 0 || count > 10000 || columns < 1 ||
            (r.contains("start") && !Pair(r["start"], start)) ||
            (r.contains("step") && !Pair(r["step"], step)) || !child.contains("object")) {
            *error = at + ": \"repeat\" needs a \"count\" (0-10000), \"columns\" of 1 or more, "
                          "[x, y] \"start\" and \"step\", and an \"object\"";
            return false;
        }
        for (int k = 0; k < count; ++k) {
            nlohmann::json copy = child["object"];
            ReplaceIndex(copy, std::to_string(k));
            if (!copy.is_object()) {
                *error = at + "/object: expected an object";
                return false;
            }
            auto& tr = copy["transform"];
            if (!tr.is_object()) tr = {{"type", "RectTransform"}};
            tr["anchoredPosition"] = {start[0] + (k % columns) * step[0],
                                      start[1] + (k / columns) * step[1]};
            if (!Expand(copy, at + "/object", error)) return false;
            expanded.push_back(std::move(copy));
        }
    }
    *children = std::move(expanded);
    return true;
}

} // namespace

bool GeneratePrefab(const GeneratorInput& in, std::vector<GeneratedAsset>& out,
                    std::string* error) {
    if (!in.params.contains("template")) {
        *error = "needs a \"template\" object";
        return false;
    }
    nlohmann::json prefab = in.params["template"];
    if (!Expand(prefab, "template", error)) return false;
    out.push_back({in.stem, in.stem + ".prefab.json", "Prefab", prefab.dump(), {}});
    return true;
}

} // namespace resbuild
