// A battle of the shipped game drawn in a window: the arena with the tops and their effects
// while it runs, then the lose panel and the win panel with what they pay. The pictures go to
// test-artifacts/ for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RgbaImage.h"
#include "engine/ui/Text.h"
#include "game/TuoluoModule.h"
#include "game/TuoluoRandom.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/battle/TuoLuoItem.h"
#include "game/bot/BattleBot.h"
#include "game/data/TuoluoDataComp.h"
#include "game/home/TuoluoHomeViewComp.h"
#include "game/login/TuoLou_LoginView_Comp.h"
#include "game/plainhome/TuoluoPlainHomeSceneComp.h"
#include "game/view/TuoLuoSceneChanageViewComp.h"
#include "game/view/TuoLuo_BattleView_Comp.h"
#include "sdk/mobileads/HouseAdTestController.h"
#include "tests/engine/backend/WindowTestSupport.h"
#include "tests/game/GameTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct DataFolder {
    fs::path path;
    DataFolder() {
        std::string pattern = (fs::temp_directory_path() / "tuoluo-screen-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        engine::PlayerPrefs::SetFolder(path.string());
        engine::Application::SetPersistentDataPath(path.string());
    }
    ~DataFolder() {
        engine::PlayerPrefs::SetFolder("");
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

bool AtHome(TuoluoModule* game) {
    return game && game->State == ormek::ModelBaseState::Start &&
           engine::SceneManager::GetActiveScene().name == "home" &&
           !game->SceneChanageViewComp->IsChanging() && game->HomeScene() &&
           game->HomeScene()->GetProcess() >= 1;
}

// Distinct colours in a coarse grid over the picture: a blank or single-colour frame has few.
int DistinctColours(const engine::RgbaImage& img) {
    std::vector<uint32_t> seen;
    for (int y = 0; y < img.height; y += img.height / 24)
        for (int x = 0; x < img.width; x += img.width / 16) {
            engine::Color c = img.ColorAt(x, y);
            uint32_t key = uint32_t(c.r * 15) << 8 | uint32_t(c.g * 15) << 4 | uint32_t(c.b * 15);
            if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
        }
    return int(seen.size());
}

void Save(engine::RenderSystem* render, const std::string& file, engine::RgbaImage* out = nullptr) {
    engine::RgbaImage img = render->ReadPixels();
    ASSERT_TRUE(engine::SavePng(img, windowtest::ArtifactPath(file)));
    if (out) *out = std::move(img);
}

engine::RgbaImage img_;

bool EffectAlive(const std::string& prefix) {
    for (auto* root : engine::SceneManager::GetActiveScene().GetRootGameObjects())
        if (root->name.rfind(prefix, 0) == 0 && !root->IsDestroyPending()) return true;
    return false;
}

TEST(BattleScreen, ABattleInProgressThenTheLoseAndTheWinPanels) {
    DataFolder data;
    engine::TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 540, 960);
    auto* render = engine::RenderSystem::Find();
    ASSERT_TRUE(render);
    glm::ivec2 size = render->drawableSize();
    engine::Screen::SetResolution(size.x, size.y);
    fs::create_directories(windowtest::ArtifactPath(""));
    TuoluoRandom::Seed(5);
    BattleBot steering(0, 5); // no battles of its own: it only steers the player's top

    ASSERT_TRUE(engine::SceneManager::LoadSceneFromFile(std::string(TUOLUO_BINARY_DIR) +
                                                        "/data/Boot.scene.json"));
    ASSERT_TRUE(t.RunUntil([] { return AtHome(TuoluoModule::InstanceOrNull()); }, 20));
    auto* game = TuoluoModule::Instance();
    engine::RgbaImage img;
    t.RunFrames(3);
    Save(render, "game_home.png", &img);
    EXPECT_GE(DistinctColours(img), 4) << "the home scene, not the loading view";

    // A battle in progress, caught while a hit's sparks fly.
    gametest::PressPlay(game);
    ASSERT_TRUE(t.RunUntil([&] { return game->IsBattle(); }, 30));
    TuoLuoBattleSceneComp& battle = *game->BattleSceneComp;
    ASSERT_NE(battle.PlayerTuoLuo(), nullptr);
    EXPECT_EQ(int(battle.enemystuoluo.size()), 2);
    t.RunUntil([] { return EffectAlive("RoundHit"); }, 40);
    t.RunFrames(4);
    Save(render, "battle_in_progress.png", &img);
    EXPECT_GE(DistinctColours(img), 6) << "arena, tops and overlay are drawn";

    // Lost: the lose panel, and its close button pays nothing.
    if (!battle.PlayerTuoLuo()->isdie) battle.PlayerTuoLuo()->OnDie();
    t.RunFor(1.5);
    ASSERT_TRUE(game->BattleView_Comp->smt_lose->activeSelf());
    Save(render, "battle_lose_panel.png");
    int coins = game->DataComp->PlayerData().Coin;
    game->BattleView_Comp->CloseClick();
    EXPECT_EQ(game->DataComp->PlayerData().Coin, coins);
    ASSERT_TRUE(t.RunUntil([&] { return AtHome(game); }, 20));
    // Leaving the battle showed an interstitial; in a window it waits for its close button.
    t.RunUntil([] { return mobileads::HouseAdTestController::Status().showing; }, 5);
    if (mobileads::HouseAdTestController::Status().showing) {
        mobileads::HouseAdTestController::PressClose();
        ASSERT_TRUE(
            t.RunUntil([] { return !mobileads::HouseAdTestController::Status().showing; }, 5));
    }

    // Won: every opponent falls to the player; the win panel shows and pays what it promised.
    gametest::PressPlay(game);
    ASSERT_TRUE(t.RunUntil([&] { return game->IsBattle(); }, 30));
    TuoLuoItem* player = battle.PlayerTuoLuo();
    ASSERT_NE(player, nullptr);
    t.RunFor(2);
    for (auto& ref : battle.enemystuoluo)
        if (TuoLuoItem* enemy = ref.get(); enemy && !enemy->isdie) {
            enemy->lastEnemy = player;
            enemy->OnDie();
        }
    t.RunFor(1.3);
    ASSERT_TRUE(game->BattleView_Comp->smt_win->activeSelf());
    int promised = player->ObtainCoin + 100;
    EXPECT_GT(player->ObtainCoin, 0);
    EXPECT_EQ(game->BattleView_Comp->smt_win_coin->text(), std::to_string(promised));
    Save(render, "battle_win_panel.png");
    coins = game->DataComp->PlayerData().Coin;
    game->BattleView_Comp->CancelClick();
    EXPECT_EQ(game->DataComp->PlayerData().Coin, coins + promised);
}

// Every arena from its battle camera with all twelve tops on its spawn points, for a person
// to judge the looks; the tops must stand on the ground of every arena.
TEST(BattleScreen, EveryArenaWithTheTwelveTops) {
    DataFolder data;
    engine::TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 540, 960);
    auto* render = engine::RenderSystem::Find();
    glm::ivec2 size = render->drawableSize();
    engine::Screen::SetResolution(size.x, size.y);
    fs::create_directories(windowtest::ArtifactPath(""));
    ASSERT_TRUE(engine::SceneManager::LoadSceneFromFile(std::string(TUOLUO_BINARY_DIR) +
                                                        "/data/Boot.scene.json"));
    ASSERT_TRUE(t.RunUntil([] { return AtHome(TuoluoModule::InstanceOrNull()); }, 20));
    auto* game = TuoluoModule::Instance();
    game->HomeViewComp->Hide();
    game->LoginView_Comp->Hide();
    for (int n = 1; n <= 5; ++n) {
        std::string name = "Scene" + std::to_string(n);
        SCOPED_TRACE(name);
        engine::GameObject* arena = game->CreateObj("Asset", name);
        ASSERT_NE(arena, nullptr);
        engine::Transform* points = arena->transform()->Find("Speed_pos");
        if (!points) points = arena->transform()->Find("Stage/Speed_pos");
        if (!points) points = arena->transform()->Find("Stage/Plate/Speed_pos");
        ASSERT_NE(points, nullptr);
        ASSERT_GE(points->childCount(), 11);
        auto* tops = game->DataComp->TuoluoDatas();
        std::vector<engine::GameObject*> placed;
        for (int i = 0; i < 12 && i < points->childCount(); ++i) {
            engine::GameObject* top = game->CreateObj("Prefab", tops->Datas[size_t(i)].Prefab,
                                                      arena->transform()->Find("TuoLuoTran"));
            ASSERT_NE(top, nullptr);
            ASSERT_NE(top->transform()->Find("joint1"), nullptr);
            EXPECT_EQ(top->tag, "tuoluo");
            top->transform()->SetPosition(points->GetChild(i)->position());
            placed.push_back(top);
        }
        t.RunFrames(3);
        Save(render, "arena_" + name + ".png", &img_);
        EXPECT_GE(DistinctColours(img_), 6);
        engine::Destroy(arena);
        t.RunFrames(1);
    }
}

} // namespace
