#pragma once
// The ranking: up to twenty players by kills, highest first, the player's own row marked.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"

class TuoluoModule;
extern template class ormek::ModelCompBase<TuoluoModule>;

class TuoLou_RankingView_Comp : public ormek::Model_BaseViewComp<TuoluoModule> {
public:
    std::vector<engine::Ref<engine::GameObject>>
        items; // "Scroll View/Viewport/Content/rank_tiem_k"

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    // Refreshes the list from the cloud as it opens.
    void Show() override;
    void back_butt_click();
    void UpDateView();

    // After the ranking map changed: the home view's preview and, when open, this list.
    static void RedrawRankings(TuoluoModule& game);

    static constexpr int kRows = 20;
};
