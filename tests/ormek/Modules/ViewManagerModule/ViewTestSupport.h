#pragma once
// A fresh engine with the resource module running over the shipped content (and whatever
// templates a test adds), so the framework's views load their real templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Prefab.h"
#include "ormek/AppConfig.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/ResourceModule/ILoadViewComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/ViewManagerModule/ViewManagerModule.h"
#include "tests/ormek/ResourceStage.h"

namespace viewtest {

namespace fs = std::filesystem;
using ormektest::Slurp;
using ormektest::Write;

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

class UiStage : public ormektest::ResourceStage {
protected:
    // The shipped content (not the application data) is the starting tree.
    void SetUp() override {
        ResourceStage::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(root + "/content");
        for (auto& entry : fs::directory_iterator(std::string(TUOLUO_SOURCE_DIR) + "/content"))
            if (entry.is_directory() && entry.path().filename() != "App")
                fs::copy(entry.path(), root + "/content/" + entry.path().filename().string(),
                         fs::copy_options::recursive);
    }

    // A file of the test's own content: "<Model>/<Bundle>/<name>".
    void AddContent(const std::string& path, const std::string& text) {
        Write(root + "/content/" + path, text);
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
};

} // namespace viewtest
