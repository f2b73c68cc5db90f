#pragma once
// The shipped game booted on a test engine in a fresh data folder, with helpers to reach the
// home scene, start a battle and end it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/CredentialStore.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"
#include "game/TuoluoModule.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/battle/TuoLuoItem.h"
#include "game/login/TuoLou_LoginView_Comp.h"
#include "game/plainhome/TuoluoPlainHomeSceneComp.h"
#include "game/view/TuoLuoSceneChanageViewComp.h"

namespace gametest {

struct DataFolder {
    std::filesystem::path path;
    DataFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tuoluo-game-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        engine::PlayerPrefs::SetFolder(path.string());
        engine::CredentialStore::SetFolder(path.string());
        engine::Application::SetPersistentDataPath(path.string());
    }
    ~DataFolder() {
        engine::PlayerPrefs::SetFolder("");
        engine::CredentialStore::SetFolder("");
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline bool AtHome(TuoluoModule* game) {
    return game && game->State == ormek::ModelBaseState::Start &&
           engine::SceneManager::GetActiveScene().name == "home" &&
           !game->SceneChanageViewComp->IsChanging() && game->HomeScene() &&
           game->HomeScene()->GetProcess() >= 1;
}

// Play pressed at home with the top at GotowarIndex, as a local player when nobody has signed
// in (the login view then goes).
inline void PressPlay(TuoluoModule* game) {
    if (!game->DataComp->IsLogin()) {
        TuoluoPlainHomeSceneComp::EnsurePlayerRecord(*game);
        if (game->LoginView_Comp) game->LoginView_Comp->Hide();
    }
    auto& rows = game->DataComp->TuoluoDatas()->Datas;
    int index = std::clamp(game->GotowarIndex(), 0, int(rows.size()) - 1);
    game->DataComp->SetSelectTL(rows[size_t(index)].Id);
    game->VP(0.5f, [game] { game->StartButtle(); });
}

inline bool Boot(engine::TestEngine& t) {
    if (!engine::SceneManager::LoadSceneFromFile(std::string(TUOLUO_BINARY_DIR) +
                                                 "/data/Boot.scene.json"))
        return false;
    return t.RunUntil([] { return AtHome(TuoluoModule::InstanceOrNull()); }, 30);
}

// From home into a running battle.
inline bool StartBattle(engine::TestEngine& t, TuoluoModule* game) {
    PressPlay(game);
    return t.RunUntil([&] { return game->IsBattle(); }, 30);
}

// Every opponent falls to the player's top; the win panel follows.
inline void WinBattle(engine::TestEngine& t, TuoluoModule* game) {
    TuoLuoItem* player = game->BattleSceneComp->PlayerTuoLuo();
    for (auto& ref : game->BattleSceneComp->enemystuoluo)
        if (TuoLuoItem* enemy = ref.get(); enemy && !enemy->isdie) {
            enemy->lastEnemy = player;
            enemy->OnDie();
        }
    t.RunFor(1.3);
}

} // namespace gametest
