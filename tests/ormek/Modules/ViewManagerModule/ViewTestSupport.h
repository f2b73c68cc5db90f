#pragma once
// A fresh engine with the resource module running over the shipped content (and whatever
// templates a test adds), so the framework's views load their real templates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"
#include "ormek/AppConfig.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/ResourceModule/ILoadViewComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/ViewManagerModule/ViewManagerModule.h"
#include "tools/resbuild/ResBuild.h"

namespace viewtest {

namespace fs = std::filesystem;

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The shipped template at content/PATH, placed in the scene under its own name, as if the
// scene held it.
inline engine::GameObject* PlaceContent(const std::string& path) {
    std::string error;
    auto prefab = engine::Prefab::FromText(
        "placed", Slurp(std::string(TUOLUO_SOURCE_DIR) + "/content/" + path), path, &error);
    EXPECT_TRUE(prefab) << error;
    engine::GameObject* go = prefab ? engine::Instantiate(*prefab) : nullptr;
    if (go) go->name = prefab->data.value("name", go->name);
    return go;
}

class UiStage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tuoluo-ui-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        engine::Application::SetPersistentDataPath(root + "/data");
        engine::Application::SetStreamingAssetsPath(root + "/streaming");
        fs::create_directories(root + "/data");
        fs::create_directories(root + "/content");
        for (auto& entry : fs::directory_iterator(std::string(TUOLUO_SOURCE_DIR) + "/content"))
            if (entry.is_directory() && entry.path().filename() != "App")
                fs::copy(entry.path(), root + "/content/" + entry.path().filename().string(),
                         fs::copy_options::recursive);
    }
    void TearDown() override {
        engine::Application::SetPersistentDataPath("");
        engine::Application::SetStreamingAssetsPath("");
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A file of the test's own content: "<Model>/<Bundle>/<name>".
    void AddContent(const std::string& path, const std::string& text) {
        Write(root + "/content/" + path, text);
    }

    // Packs the content into the streaming-assets folder.
    void BuildArchive() {
        resbuild::Options o;
        o.contentDir = root + "/content";
        o.outDir = root + "/content-out";
        o.archivePath = root + "/streaming/Res.zip";
        o.password = ormek::AppConfig::ResZipPassword();
        o.appVersion = engine::Application::version();
        std::string error;
        EXPECT_TRUE(resbuild::Build(o, nullptr, &error)) << error;
    }
    // Packs the content and starts the resource module (without a loading view).
    ormek::ResourceModule* StartResources() {
        BuildArchive();
        auto* m = ormek::Manager_ManagerModel::Instance()->StartModule<ormek::ResourceModule>(
            nullptr, {std::shared_ptr<ormek::ILoadViewComp>()});
        EXPECT_TRUE(RunUntilStarted(m));
        return m;
    }
    ormek::ViewManagerModule* StartViews() {
        auto* m = ormek::Manager_ManagerModel::Instance()->StartModule<ormek::ViewManagerModule>(
            nullptr, {glm::vec2(1080, 1920)});
        EXPECT_TRUE(RunUntilStarted(m));
        return m;
    }
    bool RunUntilStarted(ormek::ModelBase* m, double seconds = 10) {
        return m && t.RunUntil([m] { return m->State == ormek::ModelBaseState::Start; }, seconds);
    }
    size_t Count(const std::string& text) {
        size_t n = 0;
        for (auto& e : t.log().Entries())
            if (e.text.find(text) != std::string::npos) ++n;
        return n;
    }

    std::string root;
    engine::TestEngine t;
};

} // namespace viewtest
