/*
 * Draws the player's record on the home screen and turns its buttons into changes of that record
 * or the start of a battle. Load binds widgets and clicks; Show refills everything and rebuilds
 * the tops, one slot per table row, so that currshowindex serves both the table and tuoluos. A
 * coroutine swaps the top on display, and inanim keeps a second swap from starting meanwhile.
 * Purchases and rewards go through the data component first, and the widgets are then redrawn from
 * the record.
 */
#include "game/home/TuoluoHomeViewComp.h"

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/TuoluoModule.h"
#include "game/ads/Tuoluo_AdvMgr_Comp.h"
#include "game/battle/TuoLuoItem.h"
#include "game/data/TuoluoDataComp.h"
#include "game/home/TuoluoHomeSceneComp.h"
#include "game/profile/TuoLou_RankingView_Comp.h"
#include "game/profile/Tuoluo_UserView_Comp.h"
#include "game/ui/GameUi.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/ui/GameObjectExtend.h"

using ormek::GameObjectExtend;

namespace {
template <class T> T* Widget(engine::GameObject* view, const char* path) {
    return GameObjectExtend::OnSubmit<T>(view, path);
}
void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
// Moves a widget sideways: x is replaced, y is kept and z becomes 0. A missing widget is skipped.
void SetLocalX(engine::Component* c, float x) {
    if (!c) return;
    glm::vec3 p = c->transform()->localPosition();
    c->transform()->SetLocalPosition({x, p.y, 0});
}
} // namespace

void TuoluoHomeViewComp::Load(ormek::ModelBase* module, const ormek::Args&) {
    ormek::Model_BaseViewComp<TuoluoModule>::Load(module, {std::string("HomeView")});
    engine::GameObject* view = UIGameobject.get();
    if (!view) return;
    userCoin = Widget<engine::Text>(view, "UserCoin/Text");
    userName = Widget<engine::Text>(view, "UserInfo/Text");
    handimage = Widget<engine::Image>(view, "UserInfo/hbg/RawImage");
    userLevel = Widget<engine::Text>(view, "UserInfo/Level");
    userLv = Widget<engine::Text>(view, "UserInfo/Lv");
    userExp = Widget<engine::Image>(view, "UserInfo/Exp/progress");
    flag = Widget<engine::Image>(view, "UserInfo/flag");
    playbutt = Widget<engine::Button>(view, "Play");
    buybutt = Widget<engine::Button>(view, "Buy");
    advButt = Widget<engine::Button>(view, "Adv");
    bombValue = Widget<engine::Text>(view, "TimeBomb/value");
    timeBombButt = Widget<engine::Button>(view, "TimeBomb");
    getCoinButt = Widget<engine::Button>(view, "GetCoin");
    tuoluoInfo = Widget<engine::Animator>(view, "TuoLuoInfo");
    tuoluoName = Widget<engine::Text>(view, "TuoLuoInfo/Name");
    tuoluoStar = Widget<engine::Image>(view, "TuoLuoInfo/StarProgram");
    tuoluoattack = Widget<engine::Image>(view, "TuoLuoInfo/Attack/progress");
    tuoluodefense = Widget<engine::Image>(view, "TuoLuoInfo/Defense/progress");
    tuoluospeed = Widget<engine::Image>(view, "TuoLuoInfo/Speed/progress");
    tuoluocrit = Widget<engine::Image>(view, "TuoLuoInfo/Crit/progress");
    tuoluoDes = Widget<engine::Text>(view, "TuoLuoInfo/Des");
    tulouoPrice = Widget<engine::Text>(view, "TuoLuoInfo/SellPrice/value");

    GameObjectExtend::OnAddClick(view, "UserInfo", [this] { showUserView(); });
    GameObjectExtend::OnAddClick(view, "LeftButt", [this] { leftclick(); });
    GameObjectExtend::OnAddClick(view, "RightButt", [this] { rightclick(); });
    GameObjectExtend::OnAddClick(view, "Play", [this] { playButtClick(); });
    GameObjectExtend::OnAddClick(view, "Buy", [this] { buyButtClick(); });
    GameObjectExtend::OnAddClick(view, "Adv", [this] { advButtClick(); });
    GameObjectExtend::OnAddClick(view, "TimeBomb", [this] { timeBombButtClick(); });
    GameObjectExtend::OnAddClick(view, "GetCoin", [this] { getCoinButtClick(); });
    GameObjectExtend::OnAddClick(view, "Ranking", [this] { showRankingview(); });
    if (MyModule->DataComp) MyModule->DataComp->RankingChanged = [this] { UpDataRanking(); };
    inanim = false;
    // The view starts hidden; the home scene or a finished sign-in shows it once there is
    // something to draw.
    Hide();
    ormek::ModelCompBase<>::LoadEnd();
}

// Fills all parts from the current record before the view becomes visible. Clearing playPressed_
// here makes the play button work again after a battle, since nothing else resets it.
void TuoluoHomeViewComp::Show() {
    playPressed_ = false;
    UpdateUserInfo();
    InitTuoluo();
    UpDataRanking();
    ormek::Model_BaseViewComp<TuoluoModule>::Show();
}

::TuoluoDatas* TuoluoHomeViewComp::tuoluoDatas() const {
    return MyModule && MyModule->DataComp ? MyModule->DataComp->TuoluoDatas() : nullptr;
}

engine::Transform* TuoluoHomeViewComp::tuoluotran() const {
    return MyModule && MyModule->HomeSceneComp ? MyModule->HomeSceneComp->TuoLuoTran() : nullptr;
}

// Gives null for a missing table, a negative index or one past the end, so callers test the
// pointer and not the range. The pointer leads into the table's own vector and must not be kept
// across a change of that table.
const TuoluoData* TuoluoHomeViewComp::Row(int index) const {
    ::TuoluoDatas* rows = tuoluoDatas();
    if (!rows || index < 0 || index >= int(rows->Datas.size())) return nullptr;
    return &rows->Datas[size_t(index)];
}

void TuoluoHomeViewComp::UpdateUserInfo() {
    const PlayerData& record = MyModule->DataComp->PlayerData();
    if (userName) userName->SetText(gameui::ShortName(record.UserName));
    if (userLevel) userLevel->SetText(std::to_string(record.Kills));
    if (userLv) userLv->SetText("Lv." + std::to_string(record.Level));
    // The bar shows experience within the level: 250 fills a quarter of it and 1000 fills it
    // completely.
    if (userExp) userExp->SetFillAmount(float(record.Exp) / 1000.0f);
    RedrawCoins();
    if (bombValue) bombValue->SetText("x" + std::to_string(record.TimeBombAmount));
    gameui::ShowHead(*MyModule, handimage.get(), record);
    gameui::ShowFlag(*MyModule, flag.get(), record.NationId);
}

void TuoluoHomeViewComp::RedrawCoins() {
    if (userCoin) userCoin->SetText(std::to_string(MyModule->DataComp->PlayerData().Coin));
}

void TuoluoHomeViewComp::InitTuoluo() {
    ::TuoluoDatas* rows = tuoluoDatas();
    engine::Transform* stage = tuoluotran();
    // A new set replaces the one of the previous show, so the stage never fills up with
    // hidden copies.
    for (auto& old : tuoluos)
        if (auto* go = old.get()) engine::Destroy(go);
    tuoluos.clear();
    // With no current top, the next ShowTuoLuo skips its putting-away step and the wait that
    // belongs to it.
    currtuoluo = nullptr;
    if (!rows) return;
    // Each row gets a slot, which stays empty when the stage or the prefab is missing. Skipping a
    // slot instead would shift later tops away from their rows.
    tuoluos.resize(rows->Datas.size());
    const int selected = MyModule->DataComp->PlayerData().SelectTL;
    for (size_t j = 0; j < rows->Datas.size(); ++j) {
        const TuoluoData& row = rows->Datas[j];
        // The display opens on the top the record has selected. If no row has that Id, the index
        // from before is kept.
        if (row.Id == selected) currshowindex = int(j);
        // Without a stage the loop still runs on, because it also has to find the selected row.
        if (!stage) continue;
        engine::GameObject* top = MyModule->CreateObj("Prefab", row.Prefab, stage);
        if (!top) continue;
        auto* item = top->GetComponent<TuoLuoItem>();
        // A prefab that brings its own TuoLuoItem keeps it untouched; only one added here is given
        // the row. Collider and body below are likewise added only where the prefab has none.
        if (!item) {
            item = top->AddComponent<TuoLuoItem>();
            item->SetData(row);
        }
        if (!top->GetComponent<engine::SphereCollider>()) {
            auto* collider = top->AddComponent<engine::SphereCollider>();
            collider->radius = 0.1f;
            collider->center = {0, 0.1f, 0};
        }
        if (!top->GetComponent<engine::Rigidbody>()) {
            auto* body = top->AddComponent<engine::Rigidbody>();
            // Frozen rotation keeps physics from tipping the top over while it stands on display.
            body->constraints = engine::kFreezeRotation;
        }
        top->transform()->SetLocalPosition({0, 0.1f, 0});
        // All tops wait switched off; ShowTuoLuo switches on the one it displays.
        top->SetActive(false);
        tuoluos[j] = top;
    }
    // An index kept from an earlier, longer table could lie past the end: 7 with five rows becomes
    // 0.
    if (currshowindex >= int(tuoluos.size())) currshowindex = 0;
    if (!inanim) StartShow(currshowindex);
}

void TuoluoHomeViewComp::StartShow(int index) {
    engine::Routine show = ShowTuoLuo(index);
    MyModule->StartCoroutine(std::move(show));
}

// Swaps the display in steps: remove the old ring and top, wait half a second if a top was shown,
// fill in the new one, then wait half a second more. inanim is true throughout, so a change from
// one top to another blocks further swaps for about a second and a first show for about half of
// that. The routine does not test inanim itself; callers must do so before starting it.
engine::Routine TuoluoHomeViewComp::ShowTuoLuo(int index) {
    inanim = true;
    if (auto* ring = show_effect.get()) engine::Destroy(ring);
    show_effect = nullptr;
    if (auto* shown = currtuoluo.get()) {
        shown->SetActive(false);
        if (auto* info = tuoluoInfo.get()) {
            // One clip serves both directions: here it is entered at its end (1) with Ins at -1,
            // and below at its start (0) with Ins at 1.
            info->SetFloat("Ins", -1);
            info->Play("showinfo", 0, 1);
        }
        co_yield engine::Seconds{0.5f};
    }
    if (auto* info = tuoluoInfo.get()) {
        info->SetFloat("Ins", 1);
        info->Play("showinfo", 0, 0);
    }
    // The row is looked up after the wait, so no pointer into the table is held across the pause.
    const TuoluoData* row = Row(index);
    if (!row) {
        // The flag must be cleared on this early way out too, or no later swap would ever start.
        inanim = false;
        co_return;
    }
    // A row whose prefab could not be created still gets its name, price and bars; just the model
    // is absent.
    if (index < int(tuoluos.size())) {
        if (auto* top = tuoluos[size_t(index)].get()) {
            top->SetActive(true);
            top->transform()->SetLocalPosition({0, 1, 0});
            currtuoluo = top;
        }
    }
    if (tuoluoName)
        tuoluoName->SetText(MyModule->SwitchColorString(row->Star, gameui::Say(row->Name)));
    if (tulouoPrice) tulouoPrice->SetText(std::to_string(row->Price));
    // The row's values go to the bars unscaled, so 0.7 fills seven tenths of a bar.
    if (tuoluoStar) tuoluoStar->SetFillAmount(row->Star);
    if (tuoluoattack) tuoluoattack->SetFillAmount(row->Attack);
    if (tuoluodefense) tuoluodefense->SetFillAmount(row->Defense);
    if (tuoluospeed) tuoluospeed->SetFillAmount(row->Speed);
    if (tuoluocrit) tuoluocrit->SetFillAmount(row->Crit);
    if (tuoluoDes)
        tuoluoDes->SetText("<color=#FFFFFF>" + gameui::Say(row->Description) + "</color>");
    ShowButtons(*row);
    if (engine::Transform* stage = tuoluotran()) {
        // The star value picks the ring: the text SwitchColorString returns for it completes the
        // prefab's name. The ring is created without a parent, so it is placed by the stage's
        // world position.
        engine::GameObject* ring = MyModule->CreateObj(
            "Effect", "BasicZone" + MyModule->SwitchColorString(row->Star), nullptr);
        if (ring) {
            ring->transform()->SetPosition(stage->position());
            ring->transform()->SetLocalScale(glm::vec3(0.1f));
        }
        // Remembered so that the next swap can destroy it before creating another.
        show_effect = ring;
    }
    co_yield engine::Seconds{0.5f};
    inanim = false;
}

// Three layouts are possible: Play alone for an owned top, Buy alone in the middle, or Buy at -180
// beside Adv at 180.
void TuoluoHomeViewComp::ShowButtons(const TuoluoData& row) {
    if (MyModule->DataComp->PlayerData().IsHaveTuoluo(row.Id)) {
        SetActive(playbutt.get(), true);
        SetActive(buybutt.get(), false);
        SetActive(advButt.get(), false);
        return;
    }
    SetActive(playbutt.get(), false);
    SetActive(buybutt.get(), true);
    if (row.IsAdv) {
        SetActive(advButt.get(), true);
        SetLocalX(buybutt.get(), -180);
        SetLocalX(advButt.get(), 180);
    } else {
        SetActive(advButt.get(), false);
        // The previous row may have left Buy at -180, so the middle position has to be set again.
        SetLocalX(buybutt.get(), 0);
    }
}

void TuoluoHomeViewComp::UpDataRanking() {
    engine::GameObject* view = UIGameobject.get();
    if (!view || !MyModule->DataComp) return;
    auto& ranking = MyModule->DataComp->RankData();
    auto entry = ranking.begin();
    for (int k = 1; k <= 3; ++k) {
        std::string path = "Ranking/user_" + std::to_string(k);
        auto* line = GameObjectExtend::OnSubmit<engine::Transform>(view, path);
        // A line missing from the view uses up no entry; the next line found takes it.
        if (!line) continue;
        if (entry == ranking.end()) {
            line->gameObject()->SetActive(false);
            continue;
        }
        const PlayerData& p = entry->second;
        ++entry;
        // An earlier, shorter ranking may have hidden this line, so it is switched on again each
        // time.
        line->gameObject()->SetActive(true);
        if (auto* name = Widget<engine::Text>(line->gameObject(), "name"))
            name->SetText(gameui::ShortName(p.UserName, 12));
        gameui::ShowHead(*MyModule, Widget<engine::Image>(line->gameObject(), "hbg/RawImage"), p);
        gameui::ShowFlag(*MyModule, Widget<engine::Image>(line->gameObject(), "nation"),
                         p.NationId);
    }
}

void TuoluoHomeViewComp::showUserView() {
    MyModule->PlayMusic("button", false);
    if (MyModule->UserView_Comp) MyModule->UserView_Comp->Show();
}

void TuoluoHomeViewComp::showRankingview() {
    MyModule->PlayMusic("button", false);
    if (MyModule->RankingView_Comp) MyModule->RankingView_Comp->Show();
}

void TuoluoHomeViewComp::leftclick() {
    MyModule->PlayMusic("button", false);
    int n = int(tuoluos.size());
    if (n == 0) return;
    // Steps forward and wraps at the end: with five tops, index 4 is followed by 0.
    currshowindex = currshowindex + 1 >= n ? 0 : currshowindex + 1;
    if (!inanim) StartShow(currshowindex);
}

void TuoluoHomeViewComp::rightclick() {
    MyModule->PlayMusic("button", false);
    int n = int(tuoluos.size());
    if (n == 0) return;
    // Steps back and wraps at the start: with five tops, index 0 is followed by 4.
    currshowindex = currshowindex - 1 < 0 ? n - 1 : currshowindex - 1;
    if (!inanim) StartShow(currshowindex);
}

void TuoluoHomeViewComp::playButtClick() {
    const TuoluoData* row = Row(currshowindex);
    // One press starts one battle; the battle only ever takes a top the record owns.
    if (playPressed_ || !row || !MyModule->DataComp->PlayerData().IsHaveTuoluo(row->Id)) return;
    playPressed_ = true;
    MyModule->PlayMusic("gamstart", false);
    // The battle is given the row index, while the record keeps the row's Id. That saved Id is
    // what InitTuoluo looks for when it picks the first top to display.
    MyModule->SetGotowarIndex(currshowindex);
    MyModule->DataComp->SetSelectTL(row->Id);
    // Starts the battle half a second later. The callback captures the module and not this view,
    // so it does not depend on the view still being there.
    MyModule->VP(0.5f, [game = MyModule] { game->StartButtle(); });
}

void TuoluoHomeViewComp::buyButtClick() {
    const TuoluoData* row = Row(currshowindex);
    if (!row) return;
    auto& data = *MyModule->DataComp;
    // A top that is already owned is never paid for twice. Having exactly the price is enough: 300
    // coins buy a top that costs 300.
    if (data.PlayerData().IsHaveTuoluo(row->Id)) return;
    if (data.PlayerData().Coin < row->Price) {
        gameui::Tip(gameui::Say("Gold inadequate"));
        MyModule->PlayMusic("tips", false);
        return;
    }
    data.BuyTuoLou(row->Id, row->Price);
    RedrawCoins();
    Unlocked();
}

// Shared by purchase and advertisement. It switches the buttons directly, without running the
// display swap again, and adds an effect that is destroyed after one second.
void TuoluoHomeViewComp::Unlocked() {
    SetActive(playbutt.get(), true);
    SetActive(buybutt.get(), false);
    SetActive(advButt.get(), false);
    MyModule->PlayMusic("happy", false);
    engine::GameObject* burst = MyModule->CreateObj("Effect", "blasbow", nullptr);
    if (burst) {
        if (engine::Transform* stage = tuoluotran())
            burst->transform()->SetPosition(stage->position());
        engine::Destroy(burst, 1.0f);
    }
}

void TuoluoHomeViewComp::advButtClick() {
    MyModule->PlayMusic("button", false);
    const TuoluoData* row = Row(currshowindex);
    if (!row || !MyModule->AdvMgr_Comp) {
        gameui::Tip(gameui::Say("Adv no load"));
        return;
    }
    // The top is the one on display when the advertisement was asked for.
    int id = row->Id;
    // The advertisement may end long after the press. The callback checks this reference first and
    // leaves before it touches any member if the view is gone.
    engine::Ref<engine::GameObject> view = UIGameobject;
    MyModule->AdvMgr_Comp->UI_ShowRewardedVideo([this, id, view](bool rewarded) {
        if (!view) return;
        if (!rewarded) {
            gameui::Tip(gameui::Say("Adv no load"));
            return;
        }
        // The same top may have been bought while the advertisement ran; then there is nothing
        // left to add.
        if (MyModule->DataComp->PlayerData().IsHaveTuoluo(id)) return;
        MyModule->DataComp->AddTuoLou(id);
        // The player may have browsed on meanwhile. The top is theirs either way, but the buttons
        // change only if it is still the current one.
        const TuoluoData* shown = Row(currshowindex);
        if (shown && shown->Id == id) Unlocked();
    });
}

void TuoluoHomeViewComp::timeBombButtClick() {
    MyModule->PlayMusic("button", false);
    auto& data = *MyModule->DataComp;
    if (data.PlayerData().Coin < kBombPrice) {
        gameui::Tip(gameui::Say("Gold inadequate"));
        MyModule->PlayMusic("tips", false);
        return;
    }
    // Coins and bomb change in one saved write: 450 coins buy two bombs and leave 50. Both numbers
    // are then redrawn from the record.
    data.BuyItem(ItemType::TimeBomb, 1, kBombPrice);
    if (bombValue) bombValue->SetText("x" + std::to_string(data.PlayerData().TimeBombAmount));
    RedrawCoins();
}

void TuoluoHomeViewComp::getCoinButtClick() {
    MyModule->PlayMusic("button", false);
    if (!MyModule->AdvMgr_Comp) return;
    engine::Ref<engine::GameObject> view = UIGameobject;
    MyModule->AdvMgr_Comp->UI_ShowRewardedVideo([this, view](bool rewarded) {
        // An advertisement without reward changes nothing and, unlike the one that unlocks a top,
        // shows no tip.
        if (!view || !rewarded) return;
        MyModule->DataComp->AddCoin(kAdCoins);
        RedrawCoins();
    });
}

// Sets the index without running the display swap. Ownership and the rule of one press per show
// are still checked by playButtClick.
void TuoluoHomeViewComp::PlayWith(int index) {
    if (!Row(index)) return;
    currshowindex = index;
    playButtClick();
}
