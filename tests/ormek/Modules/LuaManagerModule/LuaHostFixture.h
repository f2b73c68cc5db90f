#pragma once
// A resource folder holding the host's own scripts (from its source folder) and the scripts a
// test adds, the resource module, and the script host started on it.
//
//   LuaHost host;
//   host.Script("Game", "Main", "Game = {} function Game.LoadEnd() return true end");
//   ASSERT_TRUE(host.Start());
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"
#include "ormek/Modules/EventModule/EventModule.h"
#include "ormek/Modules/LuaManagerModule/LuaConst.h"
#include "ormek/Modules/LuaManagerModule/LuaManagerModule.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/TimerModule/TimerModule.h"
#include "tests/ormek/BundleFolder.h"

namespace ormektest {

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct LuaHost {
    BundleFolder res;
    engine::TestEngine t;
    ormek::LuaManagerModule* host = nullptr;
    std::map<std::string, std::map<std::string, std::vector<BundleFolder::Entry>>> scripts;

    LuaHost() { ormek::LuaConst::Reset(); }
    ~LuaHost() { ormek::LuaConst::Reset(); }

    // A script FILE ("Main", "View/Panel") of MODULE; FOLDER "Pb" for proto texts.
    void Script(const std::string& module, const std::string& file, const std::string& text,
                const std::string& folder = "Lua") {
        std::string ext = folder == "Pb" ? ".proto" : ".lua";
        scripts[module][folder].push_back({file + ext, "TextAsset", text});
    }

    // Writes the folder, starts the resource module, the timer module and the host; true once
    // the host has started.
    bool Start(bool withHostScripts = true) {
        if (withHostScripts) {
            std::filesystem::path dir =
                std::filesystem::path(TUOLUO_SOURCE_DIR) / "ormek/Modules/LuaManagerModule/Script";
            for (auto& e : std::filesystem::directory_iterator(dir))
                if (e.path().extension() == ".lua")
                    scripts["LuaManagerModule"]["Lua"].push_back(
                        {e.path().filename().string(), "TextAsset", ReadText(e.path())});
        }
        for (auto& [module, folders] : scripts)
            for (auto& [folder, entries] : folders)
                res.Add(module, folder, entries);
        res.Write();
        using ormek::Manager_ManagerModel;
        auto* root = Manager_ManagerModel::Instance();
        root->StartModule<ormek::ResourceModule>(
            [this, root](ormek::ResourceModule*) {
                root->StartModule<ormek::TimerModule>();
                root->StartModule<ormek::CoroutineModule>();
                root->StartModule<ormek::EventModule>();
                host = root->StartModule<ormek::LuaManagerModule>();
            },
            {std::shared_ptr<ormek::ILoadViewComp>()});
        return t.RunUntil([&] { return host && host->State == ormek::ModelBaseState::Start; }, 3);
    }

    // Runs CODE in the host as a chunk; a Lua error fails the test.
    void Run(const std::string& code) {
        try {
            host->GetLuaState()->DoString(code, "test");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // The global NAME as text (tostring of the value), after running CODE.
    std::string Eval(const std::string& expression) {
        Run("__result = tostring(" + expression + ")");
        return host->GetLuaState()->GetGlobalString("__result").value_or("<none>");
    }
    size_t Count(const std::string& text) {
        size_t n = 0;
        for (auto& e : t.log().Entries())
            if (e.text.find(text) != std::string::npos) ++n;
        return n;
    }
};

} // namespace ormektest
