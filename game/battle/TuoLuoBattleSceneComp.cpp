/*
 * Runs one battle from the choice of the arena to its result. LoadScene creates the arena, finds
 * its objects by name and calls StartGame, which launches the opening as a separate routine that
 * spawns the tops, moves the camera and finally raises isBattle. ChecBattleEnd lowers that flag
 * and fixes the result, and the win and lose routines stamp the end time that the star rating
 * needs. UnloadScene drops the references to the tops and spawn points.
 */
#include "game/battle/TuoLuoBattleSceneComp.h"

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/TuoluoModule.h"
#include "game/TuoluoRandom.h"
#include "game/ads/Tuoluo_AdvMgr_Comp.h"
#include "game/battle/AI.h"
#include "game/battle/BattleEffects.h"
#include "game/battle/BattleRules.h"
#include "game/battle/PlayerInput.h"
#include "game/battle/TuoLuoItem.h"
#include "game/battle/TuoLuo_CameraControl_Comp.h"
#include "game/data/TuoluoDataComp.h"
#include "game/view/TuoLuo_BattleView_Comp.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/UmengModule/UmengModule.h"

namespace {

std::string Statement(const std::string& key) {
    auto* language = ormek::LanguageModule::InstanceOrNull();
    // Without a language module the key itself is the text, so the caption is still readable.
    return language ? language->GetStatement(key) : key;
}

// "Matching" is a format with two arguments: {0} and {1}.
std::string Format2(std::string format, int a, int b) {
    auto put = [&](const std::string& slot, int value) {
        // Replaces each occurrence of the slot, searching from the start again every time. It
        // terminates because the digits put in never contain a slot: "{0}/{1}" with 2 and 5
        // becomes "2/5".
        for (size_t at = format.find(slot); at != std::string::npos; at = format.find(slot))
            format.replace(at, slot.size(), std::to_string(value));
    };
    put("{0}", a);
    put("{1}", b);
    return format;
}

} // namespace

void TuoLuoBattleSceneComp::Load(ormek::ModelBase* module, const ormek::Args&) {
    ormek::Module_BaseSceneComp<TuoluoModule>::Load(module, {});
    list_vec.clear();
    enemystuoluo.clear();
    ormek::ModelCompBase<>::LoadEnd();
}

engine::Routine TuoLuoBattleSceneComp::LoadScene() {
    Process = 0;
    isBattle = false;
    arenaName = MyModule->ScletcBattleScene();
    scene = MyModule->CreateObj("Asset", arenaName);
    co_yield nullptr;
    Process = 1;
    // Cleared for each arena; UnloadScene asks for the interstitial only if this is still false by
    // then.
    isloodedadv = false;
    if (MyModule->BattleView_Comp) MyModule->BattleView_Comp->Show();
    engine::GameObject* tops = engine::GameObject::Find("TuoLuoTran");
    tuoluoTran = tops ? tops->transform() : nullptr;
    engine::GameObject* cameraObject = engine::GameObject::Find("Main Camera");
    maincamera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    list_vec.clear();
    if (engine::GameObject* points = engine::GameObject::Find("Speed_pos"))
        for (int i = 0; i < points->transform()->childCount(); ++i)
            list_vec.emplace_back(points->transform()->GetChild(i));
    // A missing object is logged and loading goes on; initPlayers copes by making no tops when the
    // points or their parent are absent.
    if (!scene || !tuoluoTran || !maincamera || list_vec.empty())
        engine::Debug::LogError("Battle arena " + arenaName +
                                " lacks TuoLuoTran, Main Camera or Speed_pos points");
    MyModule->PlayMusic("bg02", true);
    StartGame();
}

void TuoLuoBattleSceneComp::StartGame() {
    int n = getEnemyNum();
    // Kept apart from the player's record, so it still tells the level the battle began with if
    // the record changes later.
    levelAtStart = MyModule->DataComp->PlayerData().Level;
    result = 0;
    battleKills = 0;
    engine::Routine opening = initGame(n);
    MyModule->StartCoroutine(std::move(opening));
    // The clock starts with the opening, not when isBattle is raised, so the rated duration
    // includes the spawning and the camera swing. With 4 opponents that is about 4 x 0.5 + 1 + 2 =
    // 5 seconds.
    battlestarttime = engine::Time::time();
}

int TuoLuoBattleSceneComp::getEnemyNum() {
    return battlerules::EnemyNumForLevel(MyModule->DataComp->PlayerData().Level);
}

engine::Routine TuoLuoBattleSceneComp::initGame(int enemyNum) {
    engine::Routine spawn = initPlayers(enemyNum);
    // The nested routine has to finish first, because playertuoluo is read below.
    co_yield std::move(spawn);
    co_yield engine::Seconds{1};
    TuoLuoItem* player = playertuoluo.get();
    engine::Camera* camera = maincamera.get();
    if (player && camera) {
        engine::Transform* eye = camera->transform();
        engine::Tweens::LookAt(eye, player->transform(), 2).SetTarget(eye);
        // The target is worked out once, from where the player's top stands now. Both tweens take
        // 2 seconds, the same as the wait that follows, so change these durations together.
        engine::Tweens::Move(eye, player->transform()->position() + glm::vec3(0, 1.5f, 0.5f), 2)
            .SetTarget(eye);
    }
    co_yield engine::Seconds{2};
    // Must come after the camera swing: the follower measures its offset from wherever the camera
    // is at this call.
    if (MyModule->CameraControl_Comp) MyModule->CameraControl_Comp->OnisFollowPlayer();
    if (MyModule->BattleView_Comp)
        MyModule->BattleView_Comp->SetBattleDes(Statement("The Battle Begins"));
    isBattle = true;
    ormek::UmengModule::StartLevel(arenaName);
    co_yield engine::Seconds{1};
    if (MyModule->BattleView_Comp) MyModule->BattleView_Comp->SetBattleDes("");
}

void TuoLuoBattleSceneComp::EquipTop(engine::GameObject* top) {
    top->AddComponent<TuoLuoItem>();
    auto* body = top->AddComponent<engine::Rigidbody>();
    // Physics may move the top but not tip it over; the visible spin is applied to a child by
    // TuoLuoItem::FixedUpdate. TuoLuoItem::Start looks up the body added here.
    body->SetFreezeRotation(true);
    auto* sphere = top->AddComponent<engine::SphereCollider>();
    sphere->center = {0, 0.1f, 0};
    sphere->radius = 0.1f;
}

engine::Routine TuoLuoBattleSceneComp::initPlayers(int enemyNum) {
    // A copy, from which used points are removed, so no two tops share a spawn point and list_vec
    // stays complete.
    std::vector<engine::Ref<engine::Transform>> free = list_vec;
    enemystuoluo.clear();
    playertuoluo = nullptr;
    if (free.empty()) co_return;
    int at = TuoluoRandom::Range(0, int(free.size()));
    if (auto* point = free[size_t(at)].get()) initSelfer(point->position() + glm::vec3(0, 1, 0));
    free.erase(free.begin() + at);

    // The player's point is already gone from the copy. An arena with 6 points asked for 8
    // opponents therefore gets 5, which also keeps the draw below from running on an empty list.
    if (enemyNum > int(free.size())) {
        engine::Debug::LogWarning("Arena " + arenaName + " has " + std::to_string(list_vec.size()) +
                                  " spawn points; " + std::to_string(free.size()) +
                                  " opponents instead of " + std::to_string(enemyNum));
        enemyNum = int(free.size());
    }
    opponents = enemyNum;
    ::TuoluoDatas* kinds = MyModule->DataComp->TuoluoDatas();
    ::AIDatas* names = MyModule->DataComp->AIDatas();
    if (names && names->Datas.size() < 3)
        engine::Debug::LogWarning("AIDatas has fewer than three rows; opponent names repeat");
    for (int i = 1; i <= enemyNum; ++i) {
        // Drawn before the wait but used after it. The index stays valid because the list is local
        // and shrinks only further down, once per round.
        int pick = TuoluoRandom::Range(0, int(free.size()));
        if (MyModule->BattleView_Comp)
            MyModule->BattleView_Comp->SetBattleDes(Format2(Statement("Matching"), i, enemyNum));
        co_yield engine::Seconds{0.5f};
        // Tested after the wait, since the parent of the tops may have gone in the meantime. The
        // "Matching" count has advanced by then even if no top is made.
        if (!kinds || kinds->Datas.empty() || !tuoluoTran) continue;
        const TuoluoData& kind =
            kinds->Datas[size_t(TuoluoRandom::Range(0, int(kinds->Datas.size())))];
        engine::Transform* point = free[size_t(pick)].get();
        glm::vec3 pos = (point ? point->position() : glm::vec3(0)) + glm::vec3(0, 1, 0);
        if (auto* portal = battleeffects::Spawn(
                "SpinPortal" + MyModule->SwitchColorString(kind.Star), pos, 0.2f))
            (void)portal;
        engine::GameObject* top = MyModule->CreateObj("Prefab", kind.Prefab, tuoluoTran.get());
        // The point is used up even if the prefab could not be created, so each round takes at
        // most one point and the list cannot run short.
        free.erase(free.begin() + pick);
        if (!top) continue;
        top->transform()->SetPosition(pos);
        EquipTop(top);
        top->AddComponent<AI>();
        auto* item = top->GetComponent<TuoLuoItem>();
        item->SetData(kind);
        if (names && !names->Datas.empty()) {
            // The integer Range leaves out its upper bound, as the other draws here rely on: 10
            // rows give rows 1 to 8, while 2 rows give 0 or 1.
            int count = int(names->Datas.size());
            // The first and the last rows are kept out of the draw when there are enough.
            int row =
                count >= 3 ? TuoluoRandom::Range(1, count - 1) : TuoluoRandom::Range(0, count);
            const AIData& who = names->Datas[size_t(row)];
            if (MyModule->BattleView_Comp)
                item->SetUIHead(
                    MyModule->BattleView_Comp->CreatePlayerHead(who.Name_zh, who.NationId));
        }
        enemystuoluo.emplace_back(item);
    }
}

void TuoLuoBattleSceneComp::initSelfer(const glm::vec3& pos) {
    ::TuoluoDatas* kinds = MyModule->DataComp->TuoluoDatas();
    if (!kinds || kinds->Datas.empty() || !tuoluoTran) return;
    // An index outside the table falls back to row 0, which exists because an empty table has
    // already returned above.
    int index = MyModule->GotowarIndex();
    if (index < 0 || index >= int(kinds->Datas.size())) index = 0;
    const TuoluoData& kind = kinds->Datas[size_t(index)];
    battleeffects::Spawn("SpinPortal" + MyModule->SwitchColorString(kind.Star), pos, 0.2f);
    engine::GameObject* top = MyModule->CreateObj("Prefab", kind.Prefab, tuoluoTran.get());
    if (!top) return;
    top->transform()->SetPosition(pos);
    EquipTop(top);
    // This component makes the top the player's: its Start sets IsPlayer, which KillEnemyed checks
    // before it pays out coins and experience.
    top->AddComponent<PlayerInput>();
    auto* item = top->GetComponent<TuoLuoItem>();
    item->SetData(kind);
    const ::PlayerData& record = MyModule->DataComp->PlayerData();
    if (MyModule->BattleView_Comp)
        item->SetUIHead(
            MyModule->BattleView_Comp->CreatePlayerHead(record.UserName, record.NationId));
    // Reached only when the top was really created. After an early return the reference stays
    // null, which ChecBattleEnd counts as a loss.
    playertuoluo = item;
}

int TuoLuoBattleSceneComp::ChecBattleEnd() {
    if (result != 0) return 0;
    TuoLuoItem* player = playertuoluo.get();
    // The player is tested before the opponents, so if the last opponent and the player are both
    // dead at this call the answer is 2, a loss.
    if (!player || player->isdie) {
        isBattle = false;
        result = 2;
        return 2;
    }
    // An opponent whose object is gone counts as beaten, just like one marked dead, and a single
    // living one keeps the battle going.
    for (auto& ref : enemystuoluo)
        if (TuoLuoItem* enemy = ref.get(); enemy && !enemy->isdie) return 0;
    isBattle = false;
    result = 1;
    return 1;
}

int TuoLuoBattleSceneComp::CalculateBattleStar() {
    // Meaningful once WinAnim or LoseAnim has set the end time for this battle.
    return battlerules::StarsForDuration(battleendtime - battlestarttime);
}

engine::Routine TuoLuoBattleSceneComp::WinAnim() {
    // Stamped before the one-second pause, so the win sequence does not lengthen the rated
    // duration.
    battleendtime = engine::Time::time();
    ormek::UmengModule::FinishLevel(arenaName);
    MyModule->PauseBackMusic();
    MyModule->PlayMusic("win_2", false);
    if (TuoLuoItem* player = playertuoluo.get())
        battleeffects::Spawn("blasbow", player->transform()->position());
    co_yield engine::Seconds{1};
    if (MyModule->BattleView_Comp) MyModule->BattleView_Comp->ShowBattleEnd_Win();
}

engine::Routine TuoLuoBattleSceneComp::LoseAnim() {
    battleendtime = engine::Time::time();
    ormek::UmengModule::FailLevel(arenaName);
    MyModule->PauseBackMusic();
    MyModule->PlayMusic("fail", false);
    co_yield engine::Seconds{1};
    if (MyModule->BattleView_Comp) MyModule->BattleView_Comp->ShowBattleEnd_Lose();
}

engine::Routine TuoLuoBattleSceneComp::UnloadScene() {
    Process = 0;
    co_yield nullptr;
    list_vec.clear();
    enemystuoluo.clear();
    playertuoluo = nullptr;
    isBattle = false;
    if (MyModule->BattleView_Comp) MyModule->BattleView_Comp->ClearPlayerHead();
    // Progress is complete before the interstitial is requested, so it does not depend on the
    // advert.
    Process = 1;
    if (!isloodedadv && MyModule->AdvMgr_Comp) MyModule->AdvMgr_Comp->UI_ShowIntersitial();
}
