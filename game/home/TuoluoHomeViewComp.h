#pragma once
// The home view: the profile summary, the ranking preview, the top on display with its bars,
// browsing, buying or unlocking it, time bombs, coins for an advertisement, and play.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"

class TuoluoModule;
class TuoluoDatas;
class TuoluoData;
extern template class ormek::ModelCompBase<TuoluoModule>;

class TuoluoHomeViewComp : public ormek::Model_BaseViewComp<TuoluoModule> {
public:
    std::vector<engine::Ref<engine::GameObject>> tuoluos; // one per row of TuoluoDatas
    engine::Ref<engine::GameObject> currtuoluo;
    engine::Ref<engine::Text> userCoin;
    engine::Ref<engine::Text> userName;
    engine::Ref<engine::Image> handimage;
    engine::Ref<engine::Text> userLevel; // shows the kill count
    engine::Ref<engine::Image> flag;
    engine::Ref<engine::Button> playbutt;
    engine::Ref<engine::Button> buybutt;
    engine::Ref<engine::Button> advButt;
    engine::Ref<engine::Text> bombValue;
    engine::Ref<engine::Button> timeBombButt;
    engine::Ref<engine::Button> getCoinButt;
    int currshowindex = 0;
    engine::Ref<engine::Animator> tuoluoInfo;
    engine::Ref<engine::Text> tuoluoName;
    engine::Ref<engine::Image> tuoluoStar;
    engine::Ref<engine::Image> tuoluoattack, tuoluodefense, tuoluospeed, tuoluocrit;
    engine::Ref<engine::Text> tuoluoDes;
    engine::Ref<engine::Text> tulouoPrice;
    bool inanim = false;
    engine::Ref<engine::GameObject> show_effect;
    // The level and the experience within it.
    engine::Ref<engine::Text> userLv;
    engine::Ref<engine::Image> userExp;

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    void Show() override;

    void UpdateUserInfo();
    void InitTuoluo();
    engine::Routine ShowTuoLuo(int index);
    void UpDataRanking();

    int GotowarIndex() const { return currshowindex; }
    ::TuoluoDatas* tuoluoDatas() const;
    engine::Transform* tuoluotran() const;

    void showUserView();
    void leftclick();
    void rightclick();
    void playButtClick();
    void buyButtClick();
    void advButtClick();
    void timeBombButtClick();
    void getCoinButtClick();
    void showRankingview();
    // Shows the top at INDEX at once and presses play (the headless bot's way in).
    void PlayWith(int index);

    static constexpr int kBombPrice = 200;
    static constexpr int kAdCoins = 500;
    static constexpr float kTipSeconds = 5;

private:
    const TuoluoData* Row(int index) const;
    void StartShow(int index);
    // "Play" for an owned top, else "Buy" and (for one that an advertisement unlocks) "Adv".
    void ShowButtons(const TuoluoData& row);
    void Unlocked();
    void RedrawCoins();
    bool playPressed_ = false;
};
