#pragma once
// A fresh engine over a data folder and a streaming-assets folder of the test's own, with
// what resource-module tests share: files of a content tree, packing it into the archive with
// the resource build, waiting for a module to start, counting log lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Application.h"
#include "engine/testing/TestEngine.h"
#include "ormek/AppConfig.h"
#include "ormek/ModelBase.h"
#include "tools/resbuild/ResBuild.h"

namespace ormektest {

namespace fs = std::filesystem;

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class ResourceStage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tuoluo-res-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        engine::Application::SetPersistentDataPath(root + "/data");
        engine::Application::SetStreamingAssetsPath(root + "/streaming");
        fs::create_directories(root + "/data");
    }
    void TearDown() override {
        engine::Application::SetPersistentDataPath("");
        engine::Application::SetStreamingAssetsPath("");
        std::error_code ec;
        fs::remove_all(root, ec);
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
    bool RunUntilStarted(ormek::ModelBase* m, double seconds = 10) {
        return m && t.RunUntil([m] { return m->State == ormek::ModelBaseState::Start; }, seconds);
    }
    // Log lines holding TEXT.
    size_t Count(const std::string& text) {
        size_t n = 0;
        for (auto& e : t.log().Entries())
            if (e.text.find(text) != std::string::npos) ++n;
        return n;
    }

    std::string root;
    engine::TestEngine t;
};

} // namespace ormektest
