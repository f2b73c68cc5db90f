#pragma once
// A resource module on a fresh engine, over a data folder and a streaming-assets folder of its
// own, with a packed archive built from a small content tree by the resource build.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ormek/AppConfig.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/ResourceModule/ILoadViewComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "tests/ormek/ResourceStage.h"

namespace restest {

namespace fs = std::filesystem;
using ormektest::Slurp;
using ormektest::Write;

// A view that records what the module asks of it.
class RecordingView : public ormek::ModelCompBase<ormek::ResourceModule>,
                      public ormek::ILoadViewComp {
public:
    int shows = 0;
    std::vector<std::pair<float, std::string>> progress;
    bool asks = false; // answer failures by asking the player
    std::string failure;
    std::function<void()> retry, quit;

    void Load(ormek::ModelBase* module, const ormek::Args& agr) override {
        ModelCompBase::Load(module, agr);
        State = ormek::ModelCompBaseState::LoadEnd;
    }
    void Show() override { ++shows; }
    void UpdateProgress(float p, const std::string& describe) override {
        progress.emplace_back(p, describe);
    }
    bool ShowFailure(const std::string& message, std::function<void()> r,
                     std::function<void()> q) override {
        if (!asks) return false;
        failure = message;
        retry = std::move(r);
        quit = std::move(q);
        return true;
    }
};

class ResourceFixture : public ormektest::ResourceStage {
protected:
    void SetUp() override {
        ResourceStage::SetUp();
        if (HasFatalFailure()) return;
        WriteContent();
    }

    void WriteContent() {
        Write(root + "/content/Game/Data/Notes.txt", "a note");
        Write(root + "/content/Game/Data/lua/main.lua", "return 1");
        Write(root + "/content/Game/Data/Rows.xml",
              "<Root><Row><Cell>Id</Cell><Cell>Name</Cell></Row>"
              "<Row><Cell>Id is Describe</Cell><Cell>Name is Describe</Cell></Row>"
              "<Row><Cell>7</Cell><Cell>seven</Cell></Row></Root>");
        Write(root + "/content/Game/Prefab/_bundle.json",
              R"({"dependencies": ["Common/Shader", "Common/Font"]})");
        Write(root + "/content/Game/Prefab/Btn.prefab.json", R"({"name": "Btn"})");
        Write(root + "/content/Common/Shader/Lit.txt", "lit");
        Write(root + "/content/Common/Font/Title.txt", "title");
    }

    // The resource folder as an earlier start left it, with the given "ProVersion" text
    // (empty: a version file without it).
    void PresetFolder(const std::string& proVersion) {
        fs::copy(root + "/content-out", Folder(), fs::copy_options::recursive);
        Write(Folder() + "/VersionInfo.json",
              proVersion.empty() ? R"({"ResVersion": 1})"
                                 : R"({"ResVersion": 1, "ProVersion": )" + proVersion + "}");
    }
    std::string Folder() const { return root + "/data/AppResources"; }

    ormek::ResourceModule* Start(std::shared_ptr<RecordingView> view = nullptr) {
        auto* r = ormek::Manager_ManagerModel::Instance();
        return r->StartModule<ormek::ResourceModule>(
            [this](ormek::ResourceModule*) { ++backCalls; },
            {std::shared_ptr<ormek::ILoadViewComp>(view)});
    }
    // Start and wait for it, with the archive built first.
    ormek::ResourceModule* Ready() {
        BuildArchive();
        auto* m = Start();
        EXPECT_TRUE(RunUntilStarted(m));
        return m;
    }
    int backCalls = 0;
};

} // namespace restest
