#pragma once
// The shipped game started from its boot scene on the headless backend, over a data folder of
// the test's own: every real module, the real content, scripted pointer input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Camera.h"
#include "engine/core/CredentialStore.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/TuoluoModule.h"
#include "game/data/TuoluoDataComp.h"
#include "game/home/TuoluoHomeSceneComp.h"
#include "game/home/TuoluoHomeViewComp.h"
#include "game/login/TuoLou_LoginView_Comp.h"
#include "game/profile/TuoLou_RankingView_Comp.h"
#include "game/profile/Tuoluo_UserView_Comp.h"
#include "game/view/TuoLuoSceneChanageViewComp.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/FirebaseModule/FirebaseModule.h"
#include "ormek/Modules/ResourceModule/ResLoadViewComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/ViewManagerModule/ViewManagerModule.h"
#include "ormek/ui/GameObjectExtend.h"

namespace gametest {

namespace fs = std::filesystem;

struct DataFolder {
    fs::path path;
    DataFolder() {
        std::string pattern = (fs::temp_directory_path() / "tuoluo-game-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// One run of the game over FOLDER (a restart is a new GameRun over the same folder).
class GameRun {
public:
    // BOOT false: the caller boots (after opening a window, for instance).
    explicit GameRun(const fs::path& folder, bool boot = true) {
        engine::Application::SetPersistentDataPath(folder.string());
        engine::PlayerPrefs::SetFolder(folder.string());
        engine::CredentialStore::SetFolder(folder.string());
        if (boot) Boot();
    }
    void Boot() {
        booted = engine::SceneManager::LoadSceneFromFile(std::string(TUOLUO_BINARY_DIR) +
                                                         "/data/Boot.scene.json");
    }
    ~GameRun() {
        engine::PlayerPrefs::SetFolder("");
        engine::CredentialStore::SetFolder("");
    }

    TuoluoModule* game() const { return TuoluoModule::InstanceOrNull(); }

    // Until the home scene has loaded and its views are up.
    bool RunUntilHome(double seconds = 30) {
        return t.RunUntil(
            [this] {
                auto* g = game();
                return g && g->State == ormek::ModelBaseState::Start && g->HomeSceneComp &&
                       g->HomeSceneComp->TuoLuoTran() && !loadingVisible();
            },
            seconds);
    }

    // The scene change's loading view or the busy view of the common dialogs.
    bool loadingVisible() const {
        auto* g = game();
        auto shown = [](const engine::Ref<engine::GameObject>& go) {
            return go && go->activeInHierarchy();
        };
        auto* common = ormek::CommonModule::InstanceOrNull();
        auto* resources = ormek::ResourceModule::InstanceOrNull();
        auto* boot = resources
                         ? dynamic_cast<ormek::ResLoadViewComp*>(resources->LoadViewComp.get())
                         : nullptr;
        return (boot && shown(boot->UIGameobject)) ||
               (g && g->SceneChanageViewComp && shown(g->SceneChanageViewComp->UIGameobject)) ||
               (common && common->LoadingViewComp && shown(common->LoadingViewComp->UIGameobject));
    }

    // The screen point at the middle of the control at PATH of VIEW (shown or not).
    glm::vec2 ScreenPoint(engine::GameObject* view, const std::string& path) {
        auto* rect = dynamic_cast<engine::RectTransform*>(
            ormek::GameObjectExtend::OnSubmit<engine::Transform>(view, path));
        EXPECT_TRUE(rect) << path;
        if (!rect) return {-1, -1};
        auto c = rect->GetWorldCorners();
        glm::vec3 mid = (c[0] + c[2]) * 0.5f;
        auto* views = ormek::ViewManagerModule::InstanceOrNull();
        const engine::Camera* camera = views ? views->LowUICamera() : nullptr;
        if (!camera) return {-1, -1};
        glm::vec3 s = camera->WorldToScreenPoint(mid);
        return {s.x, s.y};
    }
    // A pointer click on the control at PATH of VIEW, then the frames for it to act.
    void Click(engine::GameObject* view, const std::string& path, int frames = 3) {
        glm::vec2 p = ScreenPoint(view, path);
        engine::Input::Scripted().Click(p);
        t.RunFrames(frames);
    }

    // Frames with short real pauses until PRED holds: for work that ends on SDK threads in
    // real time (the cloud's dependency check, its sign-ins and reads).
    bool WaitFor(const std::function<bool()>& pred, double realSeconds = 20) {
        auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(int64_t(realSeconds * 1000));
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            t.Tick();
        }
        return true;
    }
    // Home with the cloud services up.
    bool RunUntilHomeAndCloud() {
        if (!RunUntilHome()) return false;
        return WaitFor([] {
            auto* cloud = ormek::FirebaseModule::InstanceOrNull();
            return cloud && cloud->State == ormek::ModelBaseState::Start;
        });
    }

    // The texts of the tips on screen, oldest first.
    std::vector<std::string> Tips() const {
        std::vector<std::string> out;
        auto* common = ormek::CommonModule::InstanceOrNull();
        engine::GameObject* layer =
            common && common->TipsViewComp ? common->TipsViewComp->UIGameobject.get() : nullptr;
        if (!layer) return out;
        for (auto& tip : layer->children()) {
            if (tip->IsDestroyPending()) continue;
            if (auto* msg = ormek::GameObjectExtend::OnSubmit<engine::Text>(tip.get(), "msg"))
                out.push_back(msg->text());
        }
        return out;
    }
    bool Shown(const engine::Ref<engine::GameObject>& view) const {
        return view && view->activeInHierarchy();
    }
    bool Shown(engine::GameObject* view, const std::string& path) const {
        auto* t = ormek::GameObjectExtend::OnSubmit<engine::Transform>(view, path);
        return t && t->gameObject()->activeInHierarchy();
    }
    // Types TEXT into the input at PATH of VIEW (clicked first, Return after).
    void TypeInto(engine::GameObject* view, const std::string& path, const std::string& text) {
        Click(view, path);
        engine::Input::Scripted().Type(text).Key(engine::KeyCode::Return);
        t.RunFrames(4);
    }
    // The nickname sign-in of the login view, as a player does it.
    void SignInWithNickname(const std::string& name) {
        engine::GameObject* login = game()->LoginView_Comp->UIGameobject.get();
        t.RunFor(0.5); // the panel has come in
        TypeInto(login, "butts/nicename_Input", name);
        Click(login, "butts/anonymous_login_butt");
        t.RunFor(1.5); // the first top is shown
    }

    engine::TestEngine t;
    bool booted = false;
};

} // namespace gametest
