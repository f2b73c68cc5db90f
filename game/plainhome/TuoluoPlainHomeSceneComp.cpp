/*
 * Builds the home screen from a prefab, keeps it in step with the player's record and starts the
 * battle with the chosen top. LoadScene makes sure a record exists before it reads the owned tops,
 * since Step and Redraw work on that record. ownedIndex counts within the owned list; Redraw
 * translates it into a position in the data table and hands that to the module through
 * SetGotowarIndex. PlayClick reads the table position back from the module to store the selection,
 * so what is drawn is also what goes into battle.
 */
#include "game/plainhome/TuoluoPlainHomeSceneComp.h"

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/TuoluoModule.h"
#include "game/battle/TuoLuoItem.h"
#include "game/data/TuoluoDataComp.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/ViewManagerModule/ViewManagerModule.h"
#include "ormek/ui/GameObjectExtend.h"

void TuoluoPlainHomeSceneComp::Load(ormek::ModelBase* module, const ormek::Args&) {
    ormek::Module_BaseSceneComp<TuoluoModule>::Load(module, {});
    ormek::ModelCompBase<>::LoadEnd();
}

// An installed record is left alone, so running this on each scene load loses nothing. Only
// without one is the stored record tried, and a new one made if that is missing too.
void TuoluoPlainHomeSceneComp::EnsurePlayerRecord(TuoluoModule& game) {
    TuoluoDataComp& data = *game.DataComp;
    if (data.IsLogin()) return;
    if (auto stored = data.GetPlayerData()) {
        data.SetPlayerData(*stored);
        return;
    }
    data.SetPlayerData(::PlayerData("", "Player", data.NationId(), 0));
}

engine::Routine TuoluoPlainHomeSceneComp::LoadScene() {
    Process = 0;
    // PlayClick sets this flag and nothing else here clears it; without the reset the play button
    // would stay dead when the scene is loaded again.
    starting_ = false;
    EnsurePlayerRecord(*MyModule);
    auto& record = MyModule->DataComp->PlayerData();
    // Starts on the first owned top in case the selected one is not in the list. With HasTuoLuo
    // {3, 5, 8} and SelectTL 5 the loop leaves 1.
    ownedIndex = 0;
    for (size_t i = 0; i < record.HasTuoLuo.size(); ++i)
        if (record.HasTuoLuo[i] == record.SelectTL) ownedIndex = int(i);
    auto* views = ormek::ViewManagerModule::InstanceOrNull();
    engine::Transform* layer = views ? views->mLowUIRoot.get() : nullptr;
    view = MyModule->CreateObj("Prefab", "PlainHomeView", layer);
    if (auto* go = view.get()) {
        ormek::GameObjectExtend::SetLayer(go, "UI");
        ormek::GameObjectExtend::OnAddClick(go, "Play", [this] { PlayClick(); });
        ormek::GameObjectExtend::OnAddClick(go, "Prev", [this] { Step(-1); });
        ormek::GameObjectExtend::OnAddClick(go, "Next", [this] { Step(1); });
    }
    Redraw();
    MyModule->PlayMusic("bg01", true);
    // Process goes to 1 only after this yield, once the view has been built and drawn.
    co_yield nullptr;
    Process = 1;
}

engine::Routine TuoluoPlainHomeSceneComp::UnloadScene() {
    Process = 0;
    if (auto* go = view.get()) engine::Destroy(go);
    view = nullptr;
    display = nullptr;
    co_yield nullptr;
    Process = 1;
}

void TuoluoPlainHomeSceneComp::Step(int by) {
    auto& owned = MyModule->DataComp->PlayerData().HasTuoLuo;
    if (owned.empty()) return;
    int n = int(owned.size());
    // C++ keeps the sign of the dividend in %, so n is added before the second %. With three tops,
    // stepping back from 0 gives -1, then 2; stepping on from 2 gives 3, then 0.
    ownedIndex = ((ownedIndex + by) % n + n) % n;
    MyModule->PlayMusic("button", false);
    Redraw();
}

void TuoluoPlainHomeSceneComp::Redraw() {
    engine::GameObject* go = view.get();
    if (!go) return;
    TuoluoDataComp& data = *MyModule->DataComp;
    auto& record = data.PlayerData();
    auto* language = ormek::LanguageModule::InstanceOrNull();
    auto say = [&](const std::string& key) { return language ? language->GetStatement(key) : key; };
    std::string topName;
    if (!record.HasTuoLuo.empty() && data.TuoluoDatas()) {
        // The clamp keeps a position left over from a longer list inside this one; the check for
        // an empty list above keeps its upper bound from falling below 0.
        int id =
            record.HasTuoLuo[size_t(std::clamp(ownedIndex, 0, int(record.HasTuoLuo.size()) - 1))];
        auto& rows = data.TuoluoDatas()->Datas;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Id == id) {
                // The module gets the row's position in the table, not its Id; PlayClick turns it
                // back into an Id.
                MyModule->SetGotowarIndex(int(i));
                topName = MyModule->SwitchColorString(rows[i].Star, say(rows[i].Name));
                ShowTop(rows[i]);
            }
    }
    // A path or label the prefab lacks is skipped. An empty topName still goes through, which
    // clears the old name.
    auto set = [&](const char* path, const std::string& text) {
        if (engine::Transform* t = go->transform()->Find(path))
            if (auto* label = t->GetComponent<engine::Text>()) label->SetText(text);
    };
    set("Card/Top", topName);
    set("Card/Stats", say("Level") + " " + std::to_string(record.Level) + "    " + say("Coins") +
                          " " + std::to_string(record.Coin) + "    " + say("Kills") + " " +
                          std::to_string(record.Kills));
}

void TuoluoPlainHomeSceneComp::ShowTop(const TuoluoData& row) {
    if (auto* old = display.get()) engine::Destroy(old);
    engine::GameObject* top = MyModule->CreateObj("Prefab", row.Prefab);
    // Assigned before the null check, so a failed creation does not leave display pointing at the
    // top just destroyed.
    display = top;
    if (!top) return;
    // Large, in front of the home camera, spinning on the ring of its tier.
    top->transform()->SetPosition({0, 0, -0.9f});
    top->transform()->SetLocalScale(glm::vec3(4));
    top->AddComponent<TuoLuoItem>()->SetData(row);
    if (auto* zone = MyModule->CreateObj(
            "Effect", "BasicZone" + MyModule->SwitchColorString(row.Star), top->transform()))
        zone->transform()->SetLocalPosition({0, 0.005f, 0});
}

void TuoluoPlainHomeSceneComp::PlayClick() {
    // Further presses are dropped, else each would hand VP another StartButtle.
    if (starting_) return;
    starting_ = true;
    MyModule->PlayMusic("button", false);
    auto& data = *MyModule->DataComp;
    // A position past the end of the table, or no table at all, leaves the stored selection as it
    // was; the battle starts either way.
    if (data.TuoluoDatas() && MyModule->GotowarIndex() < int(data.TuoluoDatas()->Datas.size()))
        data.SetSelectTL(data.TuoluoDatas()->Datas[size_t(MyModule->GotowarIndex())].Id);
    // Captures the module instead of this, so the callback does not use the scene component.
    MyModule->VP(0.5f, [game = MyModule] { game->StartButtle(); });
}
