// The battle's cost: one fixed step of battle logic and physics with the player and ten
// opponents on each arena, and whole battles played by the headless bot per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/CredentialStore.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"
#include "game/TuoluoModule.h"
#include "game/TuoluoRandom.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/battle/TuoLuoItem.h"
#include "game/bot/BattleBot.h"
#include "game/data/TuoluoDataComp.h"
#include "game/plainhome/TuoluoPlainHomeSceneComp.h"
#include "game/view/TuoLuoSceneChanageViewComp.h"
#include "game/view/TuoLuo_BattleView_Comp.h"

namespace {

namespace fs = std::filesystem;

// One booted game for the whole process: booting unpacks the archive, which is not measured.
struct Game {
    // Holds the preferences, credentials and persistent data of this run, and is deleted with the
    // Game.
    fs::path folder;
    std::unique_ptr<engine::TestEngine> t;
    TuoluoModule* game = nullptr;

    Game() {
        std::string pattern = (fs::temp_directory_path() / "tuoluo-bench-XXXXXX").string();
        // mkdtemp writes the final name into the pattern's own buffer, so the pattern has to be a
        // writable string. The three folders are set before the engine starts, which keeps the run
        // away from a player's real data.
        folder = ::mkdtemp(pattern.data());
        engine::PlayerPrefs::SetFolder(folder.string());
        engine::CredentialStore::SetFolder(folder.string());
        engine::Application::SetPersistentDataPath(folder.string());
        t = std::make_unique<engine::TestEngine>();
        engine::SceneManager::LoadSceneFromFile(std::string(TUOLUO_BINARY_DIR) +
                                                "/data/Boot.scene.json");
        t->RunUntil([this] { return AtHome(); }, 30);
        // Stays null if there is no module by now; the benchmarks test for that before they use
        // it.
        game = TuoluoModule::InstanceOrNull();
    }
    ~Game() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // The constructor polls this during boot, before game is set, so it looks the module up itself
    // and accepts null. Home counts as reached only when the module has started, the home scene is
    // active, no scene change is running and the home scene's Process has reached 1.
    bool AtHome() {
        auto* g = TuoluoModule::InstanceOrNull();
        return g && g->State == ormek::ModelBaseState::Start &&
               engine::SceneManager::GetActiveScene().name == "home" &&
               !g->SceneChanageViewComp->IsChanging() && g->PlainHomeSceneComp->Process >= 1;
    }
    // Back home from wherever the game is.
    void GoHome() {
        if (AtHome()) return;
        // An undecided battle is ended by killing the player, unless the player is missing or
        // already dead. The battle flag is raised first so that OnDie runs with it set, even when
        // only result == 0 led here.
        if (game->IsBattle() || game->BattleSceneComp->result == 0) {
            if (auto* player = game->BattleSceneComp->PlayerTuoLuo(); player && !player->isdie) {
                game->BattleSceneComp->isBattle = true;
                player->OnDie();
            }
        }
        // The game runs on for 1.5 s after the death before the battle view is closed.
        t->RunFor(1.5);
        game->BattleView_Comp->CloseClick();
        t->RunUntil([this] { return AtHome(); }, 30);
    }
    // A running battle on ARENA with ten opponents.
    bool BattleOn(const std::string& arena) {
        game->DataComp->PlayerData().Level = 40;
        // The arena cannot be asked for, so seeds 1 to 199 are tried until a battle lands on the
        // wanted one. Seeding comes after GoHome, so the frames spent getting home do not use up
        // values from the new seed. The result is false when a battle does not start in time or no
        // seed fits.
        for (uint64_t seed = 1; seed < 200; ++seed) {
            GoHome();
            TuoluoRandom::Seed(seed);
            game->PlainHomeSceneComp->PlayClick();
            if (!t->RunUntil([this] { return game->IsBattle(); }, 30)) return false;
            if (game->BattleSceneComp->arenaName == arena) return true;
            GoHome();
        }
        return false;
    }
};

// The game boots on the first call, so a benchmark that is filtered out does not pay for it.
// Everything a benchmark changes in it carries over to the next.
Game& TheGame() {
    static Game g;
    return g;
}

void BattleStep(benchmark::State& state) {
    Game& g = TheGame();
    std::string arena = "Scene" + std::to_string(state.range(0));
    if (!g.game || !g.BattleOn(arena)) {
        state.SkipWithError("no battle could start");
        return;
    }
    g.t->SetFrameSeconds(0.02); // one physics step per frame
    int tops = 0, steps = 0;
    for (auto _ : state) {
        g.t->Tick();
        // Counting the tops and starting another battle are kept off the clock.
        state.PauseTiming();
        ++steps;
        // The 1 stands for the player; empty references and dead opponents are left out. Dividing
        // by steps later gives the average number of tops per step, which puts the step time in
        // context.
        tops += 1 + int(std::count_if(g.game->BattleSceneComp->enemystuoluo.begin(),
                                      g.game->BattleSceneComp->enemystuoluo.end(),
                                      [](auto& r) { return r.get() && !r->isdie; }));
        // A battle that has ended gives way to a fresh one.
        if (!g.game->IsBattle()) g.BattleOn(arena);
        state.ResumeTiming();
    }
    // The Game is shared, so the usual 60 Hz frame is put back before the next benchmark uses it.
    g.t->SetFrameSeconds(1.0 / 60.0);
    state.counters["tops"] = steps ? double(tops) / steps : 0;
    g.GoHome();
}
BENCHMARK(BattleStep)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

void BotBattles(benchmark::State& state) {
    Game& g = TheGame();
    if (!g.game) {
        state.SkipWithError("the game did not boot");
        return;
    }
    g.GoHome();
    g.game->DataComp->PlayerData().Level = 0;
    int battles = 0;
    for (auto _ : state) {
        // The second argument runs 11, 12, 13 and so on, starting over whenever the function is
        // called, so each measurement repeats the same series.
        BattleBot bot(1, uint64_t(battles) + 11, false);
        while (!bot.Done()) {
            // The frame runs first, so the bot acts on the state that frame produced.
            g.t->Tick();
            bot.Step();
        }
        ++battles;
        // The way back home is inside the timed loop, so it counts towards the time per battle.
        g.t->RunUntil([&] { return g.AtHome(); }, 30);
    }
    state.SetItemsProcessed(battles);
}
BENCHMARK(BotBattles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
