/*
 * Fills a fixed set of row objects from the ranking map in the data component. Load finds the rows
 * once; Show adds the player's own record, asks the cloud for the ranking when the account is a
 * cloud one, and draws what the map holds at that moment. Code that changes the map afterwards
 * calls RedrawRankings, which repaints the home preview and, if it is open, this list.
 */
#include "game/profile/TuoLou_RankingView_Comp.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/TuoluoModule.h"
#include "game/data/TuoluoDataComp.h"
#include "game/home/TuoluoHomeViewComp.h"
#include "game/login/TuoLuo_Firebase_Comp.h"
#include "game/ui/GameUi.h"
#include "ormek/ui/GameObjectExtend.h"

using ormek::GameObjectExtend;

void TuoLou_RankingView_Comp::Load(ormek::ModelBase* module, const ormek::Args&) {
    ormek::Model_BaseViewComp<TuoluoModule>::Load(module, {std::string("RankingView")});
    engine::GameObject* view = UIGameobject.get();
    if (!view) return;
    GameObjectExtend::OnAddClick(view, "bg", [this] { back_butt_click(); });
    GameObjectExtend::OnAddClick(view, "back_buut", [this] { back_butt_click(); });
    for (int k = 0; k < kRows; ++k) {
        auto* row = GameObjectExtend::OnSubmit<engine::Transform>(
            view, "Scroll View/Viewport/Content/rank_tiem_" + std::to_string(k));
        // A missing row is kept as a null entry, so that position k in items still belongs to rank
        // k + 1.
        items.push_back(row ? row->gameObject() : nullptr);
        if (row) row->gameObject()->SetActive(false);
    }
    Hide();
    ormek::ModelCompBase<>::LoadEnd();
}

void TuoLou_RankingView_Comp::Show() {
    TuoluoDataComp& data = *MyModule->DataComp;
    // The player's own entry is always in the list, whether the cloud has it yet or not.
    if (data.IsLogin()) data.PushRecord();
    // UpDateView follows without waiting for a result, so the list opens with the entries already
    // known.
    if (MyModule->Firebase_Comp && data.IsCloudAccount()) MyModule->Firebase_Comp->LoadRanking();
    UpDateView();
    // The base class shows the view last, after the rows have been filled.
    ormek::Model_BaseViewComp<TuoluoModule>::Show();
}

void TuoLou_RankingView_Comp::back_butt_click() {
    MyModule->PlayMusic("button", false);
    Hide();
}

void TuoLou_RankingView_Comp::UpDateView() {
    TuoluoDataComp& data = *MyModule->DataComp;
    // Nothing is sorted here: a rank is just the position in the map's iteration order, so the map
    // itself has to be ordered by kills, highest first.
    auto& ranking = data.RankData();
    const std::string& mine = data.PlayerData().UserId;
    auto entry = ranking.begin();
    // With three entries rows 0 to 2 are filled and rows 3 to 19 switched off; entries beyond the
    // twentieth are not drawn.
    for (int k = 0; k < kRows; ++k) {
        engine::GameObject* row = k < int(items.size()) ? items[size_t(k)].get() : nullptr;
        bool has = entry != ranking.end();
        if (row) row->SetActive(has);
        if (!has) continue;
        const PlayerData& p = entry->second;
        // Moves on before the row is tested, so a missing row uses up its entry and the rows after
        // it keep their right ranks. p still refers to the current entry.
        ++entry;
        if (!row) continue;
        auto text = [&](const char* path, const std::string& value) {
            if (auto* t = GameObjectExtend::OnSubmit<engine::Text>(row, path)) t->SetText(value);
        };
        text("rank", std::to_string(k + 1));
        text("name", gameui::ShortName(p.UserName));
        text("kills", std::to_string(p.Kills));
        gameui::ShowHead(*MyModule, GameObjectExtend::OnSubmit<engine::Image>(row, "hbg/RawImage"),
                         p);
        gameui::ShowFlag(*MyModule, GameObjectExtend::OnSubmit<engine::Image>(row, "nation"),
                         p.NationId);
        // The test for an empty id keeps a player without one from being matched with entries that
        // have none either.
        if (auto* marked = GameObjectExtend::OnSubmit<engine::Transform>(row, "mine"))
            marked->gameObject()->SetActive(!mine.empty() && p.UserId == mine);
    }
    if (auto* empty = GameObjectExtend::OnSubmit<engine::Transform>(UIGameobject.get(), "empty"))
        empty->gameObject()->SetActive(ranking.empty());
}

// A closed list needs no repaint, because Show calls UpDateView before it opens. Either component
// may be absent.
void TuoLou_RankingView_Comp::RedrawRankings(TuoluoModule& game) {
    if (game.HomeViewComp) game.HomeViewComp->UpDataRanking();
    if (game.RankingView_Comp) {
        engine::GameObject* view = game.RankingView_Comp->UIGameobject.get();
        if (view && view->activeSelf()) game.RankingView_Comp->UpDateView();
    }
}
