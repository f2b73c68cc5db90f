#pragma once
// The battle's overlay: the announcement line, the kill counter, the time-bomb button, the
// floating name plates over the tops, and the result panels that pay the battle's reward
// (doubled after a rewarded advertisement). One reward per battle: the first result button
// pressed disables the others.
#include <array>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"

namespace engine {
class SpriteLibraryAsset;
}
class TuoluoModule;
extern template class ormek::ModelCompBase<TuoluoModule>;

class TuoLuo_BattleView_Comp : public ormek::Model_BaseViewComp<TuoluoModule> {
public:
    engine::Ref<engine::Transform> tuoluotran;
    engine::Ref<engine::Text> battledes;
    engine::Ref<engine::Text> kills;
    engine::Ref<engine::GameObject> smt_win;
    std::array<engine::Ref<engine::GameObject>, 3> stars;
    engine::Ref<engine::Text> smt_win_coin;
    engine::Ref<engine::GameObject> smt_lose;
    engine::Ref<engine::Text> bombValue;
    engine::Ref<engine::Button> timeBombButt;

    // What this battle's result panel paid; false until a result button was pressed.
    bool rewardPaid = false;
    int paidCoin = 0;
    int paidExp = 0;

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    void Show() override;
    void Hide() override;

    engine::RectTransform* CreatePlayerHead(const std::string& playname, int nation);
    void ClearPlayerHead();
    void SetBattleDes(const std::string& des);
    void UpdateKills();
    void ShowBattleEnd_Win();
    void ShowBattleEnd_Lose();

    void TimeBombClick();
    void CancelClick();
    void WinAdvClick();
    void LoseAdvClick();
    void CloseClick();

private:
    std::shared_ptr<engine::SpriteLibraryAsset> atlas_;
    bool atlasLooked_ = false;
    // Takes the one payout of the battle: false when one was taken already.
    bool TakeReward();
    void SetResultButtons(bool interactable);
    int GatheredCoin() const;
    int GatheredExp() const;
    void Pay(int coin, int exp);
    void Leave(bool usedAdv);
};
