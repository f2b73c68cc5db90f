#pragma once
// A resource folder made for one test: a fresh persistent data folder whose "AppResources"
// already holds current version files and the bundles the test adds, so the resource module
// loads at once without unpacking anything.
//
//   BundleFolder res;
//   res.Add("LanguageModule", "Data", {{"LanguageTable", "DataTable", xml, {{"type", ...}}}});
//   res.Write();                  // before the resource module starts
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Application.h"

namespace ormektest {

class BundleFolder {
public:
    struct Entry {
        std::string name, kind, bytes;
        nlohmann::json meta = nlohmann::json::object();
    };

    BundleFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tuoluo-bundles-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        engine::Application::SetPersistentDataPath(root_.string());
    }
    ~BundleFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // A bundle of MODEL (a module name) named BUNDLE holding ENTRIES.
    void Add(const std::string& model, const std::string& bundle,
             const std::vector<Entry>& entries) {
        std::string id = Lower(model) + "/" + Lower(bundle) + ".zyph";
        engine::AssetBundleWriter w(Lower(model) + "/" + Lower(bundle));
        for (const Entry& e : entries)
            w.Add(e.name, Lower(bundle) + "/" + e.name, e.kind, e.bytes, e.meta);
        Save(id, w.Finish());
        assets_["AppResInfo"][id] = {{"Id", id},
                                     {"Model", Lower(model)},
                                     {"Size", 1},
                                     {"Md5", ""},
                                     {"Dependencies", nlohmann::json::array()}};
    }
    // The version files: resources newer than any application version.
    void Write() {
        if (!assets_.contains("AppResInfo")) assets_["AppResInfo"] = nlohmann::json::object();
        Save("AssetInfo.json", assets_.dump(2));
        Save("VersionInfo.json", R"({"ProVersion": 100000, "ResVersion": 1})");
    }

private:
    static std::string Lower(std::string s) {
        for (auto& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    void Save(const std::string& rel, const std::string& bytes) {
        auto path = root_ / "AppResources" / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path root_;
    nlohmann::json assets_ = nlohmann::json::object();
};

} // namespace ormektest
