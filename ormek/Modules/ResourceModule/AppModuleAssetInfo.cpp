/*
 * Fills the bundle table from JSON text and removes entries without assets. Every entry is
 * converted into a local vector before the first is stored, so a bad entry anywhere leaves the
 * table as it was. Values pass through Text first, so a list may write a field as a string or as a
 * number.
 */
#include "ormek/Modules/ResourceModule/AppModuleAssetInfo.h"

#include <charconv>
#include <vector>

#include "ormek/data/JsonTools.h"

namespace ormek {

namespace {

// A value's text: strings as they are, anything else as JSON writes it.
std::string Text(const JsonTools::Json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// Reads the leading number: "12.5kb" gives 12.5. Text that starts with no number leaves v at 0.
float ParseFloat(const std::string& text) {
    float v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

} // namespace

void AppModuleAssetInfo::ClearNoKeepAB() {
    // The ids are gathered first, because erasing inside the first loop would change the container
    // being walked.
    std::vector<std::string> drop;
    for (auto& [id, info] : AppResInfo)
        if (info.Assets.empty()) drop.push_back(id);
    for (auto& id : drop)
        AppResInfo.erase(id);
}

bool AppModuleAssetInfo::LoadAppBuileInfo(std::string_view text, std::string* why) {
    std::optional<JsonTools::Json> doc;
    try {
        doc = JsonTools::Parse(text);
    } catch (const std::exception& e) {
        if (why) *why = std::string("malformed JSON: ") + e.what();
        return false;
    }
    if (!doc || !doc->is_object() || !doc->contains("AppResInfo") ||
        !(*doc)["AppResInfo"].is_object()) {
        if (why) *why = "no \"AppResInfo\" object";
        return false;
    }
    std::vector<ResBuileInfo> read;
    for (auto& [key, e] : (*doc)["AppResInfo"].items()) {
        if (!e.is_object()) {
            if (why) *why = "the entry '" + key + "' is not an object";
            return false;
        }
        ResBuileInfo info;
        // Without an "Id" the entry's own key in the object serves as one.
        info.Id = e.contains("Id") ? Text(e["Id"]) : key;
        if (e.contains("Model")) info.Model = Text(e["Model"]);
        if (e.contains("Size")) info.Size = ParseFloat(Text(e["Size"]));
        if (e.contains("Md5")) info.Md5 = Text(e["Md5"]);
        if (auto d = e.find("Dependencies"); d != e.end() && d->is_array())
            for (auto& dep : *d)
                info.Dependencies.push_back(Text(dep));
        read.push_back(std::move(info));
    }
    for (auto& info : read) {
        // The key gets its own copy, so it does not depend on info, which is moved from in the
        // same call.
        std::string id = info.Id;
        AppResInfo.insert_or_assign(std::move(id), std::move(info));
    }
    return true;
}

} // namespace ormek
