#pragma once
// The actors sample as the executable runs it: the shipped boot scene and archive in a fresh
// data folder, with the sample chosen instead of the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"
#include "game/main.h"
#include "ormek/Modules/EntitySys/EntityMovementComp.h"
#include "samples/actors/ActorSampleModule.h"
#include "samples/actors/SampleFighter.h"

namespace sampletest {

class SampleStage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tuoluo-sample-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder = pattern;
        engine::Application::SetPersistentDataPath(folder);
        engine::PlayerPrefs::SetFolder(folder);
    }
    void TearDown() override {
        main::Sample.clear();
        engine::PlayerPrefs::SetFolder("");
        engine::Application::SetPersistentDataPath("");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Boots into the sample and waits until its fighters and car stand.
    void Boot() {
        main::Sample = "actors";
        ASSERT_TRUE(engine::SceneManager::LoadSceneFromFile(std::string(TUOLUO_BINARY_DIR) +
                                                            "/data/Boot.scene.json"));
        ASSERT_TRUE(t.RunUntil(
            [this] {
                sample = sample::ActorSampleModule::InstanceOrNull();
                return sample && sample->archer && sample->dummy && sample->car && sample->hud;
            },
            20));
    }

    std::string folder;
    engine::TestEngine t;
    sample::ActorSampleModule* sample = nullptr;
};

} // namespace sampletest
