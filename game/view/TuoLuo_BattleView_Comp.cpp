/*
 * Runs the battle overlay from the moment it is shown until the player goes home. Load finds the
 * widgets once and routes the buttons to the click handlers; Show resets the state for a new
 * battle. The four result buttons share one chain: TakeReward claims the payout, Pay books it, and
 * Leave hides the view and goes home. On the two advertisement buttons the claim is taken at once,
 * while paying and leaving wait for the video's callback. Gathered coins and experience live on
 * the player's top in the battle scene, so they are read before Leave.
 */
#include "game/view/TuoLuo_BattleView_Comp.h"

#include "engine/assets/SpriteLibrary.h"
#include "engine/core/Debug.h"
#include "engine/ui/Image.h"
#include "game/TuoluoModule.h"
#include "game/ads/Tuoluo_AdvMgr_Comp.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/battle/TuoLuoItem.h"
#include "game/data/TuoluoDataComp.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/ui/GameObjectExtend.h"

namespace {

// Gives null, after an error line, when the path or the component is missing; callers test the
// result, so a changed prefab costs one widget and not the whole view. VIEW may also be a name
// plate.
template <class T> T* Widget(engine::GameObject* view, const std::string& path) {
    engine::Transform* t = view->transform()->Find(path);
    T* widget = t ? t->GetComponent<T>() : nullptr;
    if (!widget) engine::Debug::LogError("BattleView has no " + path);
    return widget;
}

engine::GameObject* Child(engine::GameObject* view, const std::string& path) {
    engine::Transform* t = view->transform()->Find(path);
    if (!t) engine::Debug::LogError("BattleView has no " + path);
    return t ? t->gameObject() : nullptr;
}

// Without the language module the raw key is shown; without the common module nothing is.
void Tip(const std::string& key) {
    auto* common = ormek::CommonModule::InstanceOrNull();
    auto* language = ormek::LanguageModule::InstanceOrNull();
    if (common) common->ShowTips(language ? language->GetStatement(key) : key, 5);
}

// Paths below the view's root, the same four result buttons that Load binds. One added there
// belongs here too, or it stays interactable after the payout is claimed.
constexpr const char* kResultButtons[] = {"WinVide/Adv", "WinVide/Cancel", "LoseView/Adv",
                                          "LoseView/Close"};

} // namespace

void TuoLuo_BattleView_Comp::Load(ormek::ModelBase* module, const ormek::Args&) {
    Model_BaseViewComp<TuoluoModule>::Load(module,
                                           {std::string("BattleView"), ormek::UILevel::LowUI});
    engine::GameObject* go = UIGameobject.get();
    if (!go) return;
    engine::GameObject* plates = Child(go, "tuoluos");
    tuoluotran = plates ? plates->transform() : nullptr;
    battledes = Widget<engine::Text>(go, "BattleDes");
    kills = Widget<engine::Text>(go, "kills");
    smt_win = Child(go, "WinVide");
    // The star objects are numbered from zero: star0, star1, star2.
    for (int i = 0; i < 3; ++i)
        stars[size_t(i)] = Child(go, "WinVide/stars/star" + std::to_string(i));
    smt_win_coin = Widget<engine::Text>(go, "WinVide/Coin/value");
    smt_lose = Child(go, "LoseView");
    bombValue = Widget<engine::Text>(go, "TimeBomb/value");
    timeBombButt = Widget<engine::Button>(go, "TimeBomb");
    // The click handlers hold the component weakly: a click that arrives after it is gone does
    // nothing, and the buttons do not keep it alive.
    std::weak_ptr<ormek::ModelCompBase<>> weak = weak_from_this();
    auto bind = [&](const char* path, void (TuoLuo_BattleView_Comp::*handler)()) {
        ormek::GameObjectExtend::OnAddClick(go, path, [weak, handler] {
            if (auto self = std::static_pointer_cast<TuoLuo_BattleView_Comp>(weak.lock()))
                ((*self).*handler)();
        });
    };
    bind("WinVide/Adv", &TuoLuo_BattleView_Comp::WinAdvClick);
    bind("WinVide/Cancel", &TuoLuo_BattleView_Comp::CancelClick);
    bind("LoseView/Adv", &TuoLuo_BattleView_Comp::LoseAdvClick);
    bind("LoseView/Close", &TuoLuo_BattleView_Comp::CloseClick);
    bind("TimeBomb", &TuoLuo_BattleView_Comp::TimeBombClick);
    Hide();
    ormek::ModelCompBase<>::LoadEnd();
}

// Clearing rewardPaid is what opens the next battle's payout; left set, TakeReward would refuse
// every result button.
void TuoLuo_BattleView_Comp::Show() {
    rewardPaid = false;
    paidCoin = paidExp = 0;
    SetResultButtons(true);
    if (auto* des = battledes.get()) des->SetText("");
    UpdateKills();
    if (auto* value = bombValue.get())
        value->SetText("x" + std::to_string(MyModule->DataComp->PlayerData().TimeBombAmount));
    Model_BaseViewComp<TuoluoModule>::Show();
}

// Closes both result panels as well, so the next Show does not bring back the last battle's
// result.
void TuoLuo_BattleView_Comp::Hide() {
    if (auto* win = smt_win.get()) win->SetActive(false);
    if (auto* lose = smt_lose.get()) lose->SetActive(false);
    Model_BaseViewComp<TuoluoModule>::Hide();
}

// Null when the prefab gives no object or its transform is not a RectTransform. A missing name or
// flag widget only leaves that part of the plate unset.
engine::RectTransform* TuoLuo_BattleView_Comp::CreatePlayerHead(const std::string& playname,
                                                                int nation) {
    engine::GameObject* plate = MyModule->CreateObj("Prefab", "playhead", tuoluotran.get());
    if (!plate) return nullptr;
    ormek::GameObjectExtend::SetLayer(plate, "UI");
    if (auto* name = Widget<engine::Text>(plate, "playeNname")) name->SetText(playname);
    if (auto* flag = Widget<engine::Image>(plate, "nation")) {
        // Asked once: a build without the sprite library shows plates without flags.
        if (!atlasLooked_) {
            atlasLooked_ = true;
            atlas_ = MyModule->LoadAsset<engine::SpriteLibraryAsset>("Image", "image_atlas");
        }
        // Nation 7 looks up "flag_7" in the category "nation"; when there is no such sprite the
        // image stays as the prefab has it.
        std::string label = "flag_" + std::to_string(nation);
        if (auto sprite = atlas_ ? atlas_->GetSprite("nation", label) : nullptr) {
            flag->SetSprite(sprite);
            flag->SetColor(engine::Color::white());
        }
    }
    auto* rect = dynamic_cast<engine::RectTransform*>(plate->transform());
    if (rect) rect->SetLocalPosition({0, 100, 0});
    return rect;
}

void TuoLuo_BattleView_Comp::ClearPlayerHead() {
    if (auto* plates = tuoluotran.get()) ormek::GameObjectExtend::ClearChilds(plates);
}

void TuoLuo_BattleView_Comp::SetBattleDes(const std::string& des) {
    if (auto* text = battledes.get()) text->SetText(des);
}

void TuoLuo_BattleView_Comp::UpdateKills() {
    if (auto* text = kills.get())
        text->SetText(std::to_string(MyModule->DataComp->PlayerData().Kills));
}

// Zero without a battle scene or a player, so the result panels then fall back to their fixed
// amounts.
int TuoLuo_BattleView_Comp::GatheredCoin() const {
    TuoLuoItem* player =
        MyModule->BattleSceneComp ? MyModule->BattleSceneComp->PlayerTuoLuo() : nullptr;
    return player ? player->ObtainCoin : 0;
}

int TuoLuo_BattleView_Comp::GatheredExp() const {
    TuoLuoItem* player =
        MyModule->BattleSceneComp ? MyModule->BattleSceneComp->PlayerTuoLuo() : nullptr;
    return player ? player->ObtainExp : 0;
}

void TuoLuo_BattleView_Comp::ShowBattleEnd_Win() {
    int rating = MyModule->BattleSceneComp ? MyModule->BattleSceneComp->CalculateBattleStar() : 1;
    // Sets every star on or off, which also clears an earlier rating: a rating of 2 lights stars 0
    // and 1 and turns star 2 off.
    for (int i = 0; i < 3; ++i)
        if (auto* star = stars[size_t(i)].get()) star->SetActive(i < rating);
    // What the plain button pays; a watched advertisement raises it.
    if (auto* coin = smt_win_coin.get()) coin->SetText(std::to_string(GatheredCoin() + 100));
    if (auto* win = smt_win.get()) win->SetActive(true);
}

void TuoLuo_BattleView_Comp::ShowBattleEnd_Lose() {
    if (auto* lose = smt_lose.get()) lose->SetActive(true);
}

// The flag, not the disabled buttons, is what guarantees a single payout: it also holds when a
// button could not be found.
bool TuoLuo_BattleView_Comp::TakeReward() {
    if (rewardPaid) return false;
    rewardPaid = true;
    SetResultButtons(false);
    return true;
}

void TuoLuo_BattleView_Comp::SetResultButtons(bool interactable) {
    engine::GameObject* go = UIGameobject.get();
    if (!go) return;
    for (const char* path : kResultButtons)
        if (engine::Transform* t = go->transform()->Find(path))
            if (auto* button = t->GetComponent<engine::Button>())
                button->SetInteractable(interactable);
}

// The amounts are kept in paidCoin and paidExp for later readers. A zero payout skips AddReward,
// but the record is pushed either way.
void TuoLuo_BattleView_Comp::Pay(int coin, int exp) {
    paidCoin = coin;
    paidExp = exp;
    if (coin != 0 || exp != 0) MyModule->DataComp->AddReward(coin, exp);
    if (auto* text = smt_win_coin.get()) text->SetText(std::to_string(coin));
    MyModule->DataComp->PushRecord();
}

// USEDADV is true from both advertisement handlers, whether or not the video succeeded. The flag
// is set while the battle scene component is still at hand, before GoHome.
void TuoLuo_BattleView_Comp::Leave(bool usedAdv) {
    Hide();
    if (usedAdv && MyModule->BattleSceneComp) MyModule->BattleSceneComp->isloodedadv = true;
    MyModule->GoHome();
}

void TuoLuo_BattleView_Comp::CancelClick() {
    if (!TakeReward()) return;
    MyModule->PlayMusic("button", false);
    Pay(GatheredCoin() + 100, GatheredExp());
    Leave(false);
}

// The payout is claimed before the video starts, so no other result button can pay while it runs.
void TuoLuo_BattleView_Comp::WinAdvClick() {
    if (!TakeReward()) return;
    MyModule->PlayMusic("button", false);
    // The view may be released while the video plays; the callback then ends without paying or
    // leaving.
    std::weak_ptr<ormek::ModelCompBase<>> weak = weak_from_this();
    MyModule->AdvMgr_Comp->UI_ShowRewardedVideo([weak](bool ok) {
        auto self = std::static_pointer_cast<TuoLuo_BattleView_Comp>(weak.lock());
        if (!self) return;
        int gathered = self->GatheredCoin();
        if (!ok) Tip("Adv no load");
        // Twice the plain payout: with 30 coins gathered, a watched video pays 2 * 30 + 200 = 260
        // and a failed one 30 + 100 = 130. Experience is not doubled.
        self->Pay(ok ? 2 * gathered + 200 : gathered + 100, self->GatheredExp());
        self->Leave(true);
    });
}

void TuoLuo_BattleView_Comp::LoseAdvClick() {
    if (!TakeReward()) return;
    MyModule->PlayMusic("button", false);
    std::weak_ptr<ormek::ModelCompBase<>> weak = weak_from_this();
    MyModule->AdvMgr_Comp->UI_ShowRewardedVideo([weak](bool ok) {
        auto self = std::static_pointer_cast<TuoLuo_BattleView_Comp>(weak.lock());
        if (!self) return;
        if (!ok) Tip("Adv no load");
        // A lost battle pays a flat 100 coins for a watched video, whatever was gathered, and
        // nothing when the video failed.
        self->Pay(ok ? 100 : 0, 0);
        self->Leave(true);
    });
}

// Pays nothing but still goes through Pay, so that the record is pushed on this way out too.
void TuoLuo_BattleView_Comp::CloseClick() {
    if (!TakeReward()) return;
    Pay(0, 0);
    Leave(false);
}

void TuoLuo_BattleView_Comp::TimeBombClick() {
    MyModule->PlayMusic("button", false);
    // A bomb only while the battle runs: one dropped during the opening or after the end
    // would only cost the player a bomb.
    TuoLuoItem* player =
        MyModule->BattleSceneComp ? MyModule->BattleSceneComp->PlayerTuoLuo() : nullptr;
    if (!MyModule->IsBattle() || !player || player->isdie) return;
    // Held by reference, not copied, so that the text below shows the amount after AddItem and not
    // the one before.
    auto& record = MyModule->DataComp->PlayerData();
    if (record.TimeBombAmount >= 1) {
        MyModule->DataComp->AddItem(ItemType::TimeBomb, -1);
        player->UseItem(ItemType::TimeBomb);
        if (auto* value = bombValue.get())
            value->SetText("x" + std::to_string(record.TimeBombAmount));
    } else {
        Tip("Gold inadequate");
        MyModule->PlayMusic("tips", false);
    }
}
