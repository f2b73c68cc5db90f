/*
 * Drives a top from physics steps and collision callbacks. Touching another top goes through
 * Collide, which remembers the opponent, works out a strength and pushes this top away. Falling
 * too low or touching the floor leads to OnDie, which hides the top, has the battle's end checked
 * and passes the kill to the remembered opponent. That top's KillEnemyed raises its size and
 * bonuses, which feed back into later strengths through the stat getters.
 */
#include "game/battle/TuoLuoItem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/RectTransform.h"
#include "game/TuoluoModule.h"
#include "game/TuoluoRandom.h"
#include "game/battle/BattleEffects.h"
#include "game/battle/Item_Bomb.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/data/TuoluoDataComp.h"
#include "game/view/TuoLuo_BattleView_Comp.h"
#include "ormek/Modules/ViewManagerModule/ViewManagerModule.h"

namespace {

bool BattleRuns() {
    auto* game = TuoluoModule::InstanceOrNull();
    return game && game->IsBattle();
}

} // namespace

void TuoLuoItem::SetUIHead(engine::RectTransform* head) {
    uihead = head;
}

void TuoLuoItem::Start() {
    engine::Transform* spin = transform()->Find("joint1");
    joint1 = spin ? spin->gameObject() : nullptr;
    rbody = GetComponent<engine::Rigidbody>();
    currCrit = 0;
    killNum = 0;
}

void TuoLuoItem::FixedUpdate() {
    // The added 1 keeps a top with speed 0 turning: speed 0 gives 5 degrees per physics step,
    // speed 1 gives 10.
    if (auto* spin = joint1.get()) spin->transform()->Rotate({5 * (Speed() + 1), 0, 0}, false);
    if (auto* head = uihead.get()) Do_SetUIPositionByWorldPos(head, transform()->position());
    // The height is local to the parent of the tops, and nothing counts as a fall before the
    // battle runs.
    if (!isdie && BattleRuns() && transform()->localPosition().y < kFallHeight) OnDie();
}

void TuoLuoItem::Do_SetUIPositionByWorldPos(engine::RectTransform* rect, const glm::vec3& p) {
    if (!rect) return;
    auto* game = TuoluoModule::InstanceOrNull();
    engine::Camera* camera =
        game && game->BattleSceneComp ? game->BattleSceneComp->MainCamera() : nullptr;
    auto* views = ormek::ViewManagerModule::InstanceOrNull();
    engine::Camera* ui = views ? views->LowUICamera() : nullptr;
    if (!camera || !ui) return;
    glm::vec3 screen = camera->WorldToScreenPoint(p);
    // A negative z means the point lies behind the camera, where the projection comes out
    // mirrored; the sign change undoes that.
    if (screen.z < 0) {
        screen.x = -screen.x;
        screen.y = -screen.y;
    }
    glm::vec3 world = ui->ScreenToWorldPoint(screen);
    rect->SetPosition({world.x, world.y + 2, 0});
}

void TuoLuoItem::AddForce(const glm::vec3& force) {
    if (auto* body = rbody.get()) body->AddForce(force, engine::ForceMode::Impulse);
}

void TuoLuoItem::OnCollisionEnter(const engine::Collision& collision) {
    if (!BattleRuns() || isdie) return;
    engine::GameObject* other = collision.gameObject.get();
    if (!other) return;
    if (other->CompareTag("tuoluo")) {
        auto* enemy = other->GetComponent<TuoLuoItem>();
        if (!enemy || collision.contacts.empty()) return;
        Collide(enemy, collision.contacts.front().point);
    } else if (other->CompareTag("floor")) {
        OnDie();
    }
}

void TuoLuoItem::Collide(TuoLuoItem* enemy, const glm::vec3& point) {
    // Points from the contact to this top's centre; dropping the height keeps the push horizontal.
    collisiondirection = transform()->position() - point;
    collisiondirection.y = 0;
    // Each hit overwrites it, so OnDie credits the latest opponent.
    lastEnemy = enemy;
    float strength = calculationofelasticity(point, *enemy);
    bool crit = checkCrit(*enemy);
    if (crit) strength += 0.6f;
    // A contact straight above or below leaves no horizontal part, and normalizing a zero vector
    // would give an invalid force.
    if (glm::length(collisiondirection) > 1e-6f)
        AddForce(glm::normalize(collisiondirection) * strength);
    isMove = false;
    auto* game = TuoluoModule::InstanceOrNull();
    if (!game) return;
    game->PlayMusic(crit ? "zhuangjia_2" : "zhuangjia_1", false);
    battleeffects::Spawn("RoundHit" + game->SwitchColorString(data.Star), point);
}

float TuoLuoItem::calculationofelasticity(const glm::vec3&, const TuoLuoItem& Enemy) const {
    float angle = 0;
    glm::vec3 a = Enemy.Direction, b = Direction;
    if (glm::length(a) > 0 && glm::length(b) > 0) {
        // Rounding can carry the product slightly past 1, where acos has no result.
        float c = std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f);
        angle = glm::degrees(std::acos(c));
    }
    // The angle in degrees goes into the sine as if it were radians: the game's balance
    // depends on it.
    float s = std::sin(angle);
    // If either top has no direction the angle stays 0. Attack 3 against defence 1 then gives 1 x
    // 2 + 1.5 = 3.5; at 90 degrees s is about 0.894 and the result about 1.71. It never drops
    // below 1.5.
    return (1 - s) * std::max(Enemy.Attack() - Defense(), 0.0f) + 1.5f;
}

bool TuoLuoItem::checkCrit(const TuoLuoItem& _data) {
    float r = TuoluoRandom::Range(0.0f, 0.5f);
    // The counter belongs to the top being hit but grows by the opponent's Crit. From 0 with Crit
    // 0.2, the first hit cannot be critical, the second is with 40 percent, the third with 80, and
    // the fourth is certain, as 0.6 exceeds the largest draw. A critical hit starts it over.
    if (currCrit > r) {
        currCrit = 0;
        return true;
    }
    currCrit += _data.Crit();
    return false;
}

void TuoLuoItem::OnDie() {
    // A top dies once: a second death (a bomb catching a top that already fell) credits
    // nobody again.
    if (isdie) return;
    // Set before the end check, which reads this flag to count the living.
    isdie = true;
    if (auto* head = uihead.get()) head->gameObject()->SetActive(false);
    gameObject()->SetActive(false);
    auto* game = TuoluoModule::InstanceOrNull();
    if (game) game->ChecBattleEnd();
    battleeffects::Spawn("explosion", transform()->position());
    if (auto* killer = lastEnemy.get()) killer->KillEnemyed(this);
}

void TuoLuoItem::KillEnemyed(TuoLuoItem* killtl) {
    if (!killtl) return;
    if (auto* effect = battleeffects::SpawnChild("chuchang", transform())) {
        effect->transform()->SetLocalScale(glm::vec3(0.3f));
        effect->transform()->SetLocalEulerAngles({-90, 0, 0});
    }
    killNum += 1;
    // Growth stops at three kills: one gives scale 1.3 and bonus 0.1, three or more give 1.9 and
    // 0.3. Both are assigned rather than added, so they do not pile up.
    int k = std::min(killNum, 3);
    transform()->SetLocalScale(glm::vec3(1 + 0.3f * float(k)));
    float bonus = 0.1f * float(k);
    attach_Speed = attach_Attack = attach_Defense = attach_Crit = bonus;
    IsBuff = true;
    if (!IsPlayer) return;
    ObtainCoin += killtl->data.DropCoin;
    ObtainExp += killtl->data.DropExp;
    auto* game = TuoluoModule::InstanceOrNull();
    if (!game) return;
    if (game->DataComp) game->DataComp->AddKills(1);
    if (game->BattleView_Comp) game->BattleView_Comp->UpdateKills();
    if (game->BattleSceneComp) game->BattleSceneComp->battleKills += 1;
}

void TuoLuoItem::UseItem(ItemType) {
    auto* game = TuoluoModule::InstanceOrNull();
    if (!game) return;
    engine::GameObject* bomb = game->CreateObj("Prefab", "item_bomb");
    if (!bomb) return;
    bomb->transform()->SetPosition(transform()->position() + glm::vec3(0, 0.2f, 0));
    auto* item = bomb->GetComponent<Item_Bomb>();
    // Added only if the prefab does not already carry one, so the bomb has a component to hold its
    // owner.
    if (!item) item = bomb->AddComponent<Item_Bomb>();
    item->owner = this;
    if (auto* body = bomb->GetComponent<engine::Rigidbody>())
        body->AddForce({0, 150, 0}, engine::ForceMode::Force);
}
