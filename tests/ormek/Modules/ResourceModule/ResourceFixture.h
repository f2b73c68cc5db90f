#pragma once
// A resource module on a fresh engine, over a data folder and a streaming-assets folder of its
// own, with a packed archive built from a small content tree by the resource build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Application.h"
#include "engine/testing/TestEngine.h"
#include "ormek/AppConfig.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/ResourceModule/ILoadViewComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "tools/resbuild/ResBuild.h"

namespace restest {

namespace fs = std::filesystem;

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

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

class ResourceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tuoluo-res-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        engine::Application::SetPersistentDataPath(root + "/data");
        engine::Application::SetStreamingAssetsPath(root + "/streaming");
        fs::create_directories(root + "/data");
        WriteContent();
    }
    void TearDown() override {
        engine::Application::SetPersistentDataPath("");
        engine::Application::SetStreamingAssetsPath("");
        std::error_code ec;
        fs::remove_all(root, ec);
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

    // Packs content/ into streaming/Res.zip (and content-out/, the unpacked form).
    void BuildArchive(const std::string& password = ormek::AppConfig::ResZipPassword()) {
        resbuild::Options o;
        o.contentDir = root + "/content";
        o.outDir = root + "/content-out";
        o.archivePath = root + "/streaming/Res.zip";
        o.password = password;
        o.appVersion = engine::Application::version();
        std::string error;
        ASSERT_TRUE(resbuild::Build(o, nullptr, &error)) << error;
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
    bool RunUntilStarted(ormek::ResourceModule* m, double seconds = 10) {
        return t.RunUntil([m] { return m->State == ormek::ModelBaseState::Start; }, seconds);
    }
    // Start and wait for it, with the archive built first.
    ormek::ResourceModule* Ready() {
        BuildArchive();
        auto* m = Start();
        EXPECT_TRUE(RunUntilStarted(m));
        return m;
    }
    size_t Count(const std::string& text) {
        size_t n = 0;
        for (auto& e : t.log().Entries())
            if (e.text.find(text) != std::string::npos) ++n;
        return n;
    }

    std::string root;
    engine::TestEngine t;
    int backCalls = 0;
};

} // namespace restest
