/*
 * Runs a bomb from fuse to blast: during a battle the trigger callbacks keep tuoLuos as the tops
 * in range, and Trigger kills those still alive when the fuse ends. Bombs also enter a shared
 * static list in Start and leave it in OnDestroy, which Ticking exposes for reading.
 */
#include "game/battle/Item_Bomb.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/TuoluoModule.h"
#include "game/battle/BattleEffects.h"
#include "game/battle/TuoLuoItem.h"

namespace {

bool BattleRuns() {
    auto* game = TuoluoModule::InstanceOrNull();
    return game && game->IsBattle();
}

TuoLuoItem* TopOf(engine::Collider* other) {
    if (!other || !other->gameObject()) return nullptr;
    engine::GameObject* go = other->gameObject();
    // The collider may sit on a child of the top, so the parents are searched, and the tag is
    // tested on the object that carries the TuoLuoItem.
    auto* item = go->GetComponentInParent<TuoLuoItem>();
    if (!item || !item->gameObject()->CompareTag("tuoluo")) return nullptr;
    return item;
}

// Holds raw pointers, so OnDestroy has to take each bomb out before it goes away.
std::vector<Item_Bomb*>& TickingList() {
    static std::vector<Item_Bomb*> list;
    return list;
}

} // namespace

const std::vector<Item_Bomb*>& Item_Bomb::Ticking() {
    return TickingList();
}

void Item_Bomb::OnDestroy() {
    auto& list = TickingList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Item_Bomb::Start() {
    TickingList().push_back(this);
    tuoLuos.clear();
    Invoke([this] { Trigger(); }, kFuseSeconds, "Trigger");
}

void Item_Bomb::OnTriggerEnter(engine::Collider* other) {
    if (!BattleRuns()) return;
    if (auto* top = TopOf(other)) tuoLuos.emplace_back(top);
}

void Item_Bomb::OnTriggerExit(engine::Collider* other) {
    if (!BattleRuns()) return;
    TuoLuoItem* top = TopOf(other);
    if (!top) return;
    auto it = std::find_if(tuoLuos.begin(), tuoLuos.end(),
                           [top](const engine::Ref<TuoLuoItem>& r) { return r.get() == top; });
    // Removes one entry only: a top listed twice, say through two colliders, stays in range until
    // both have left.
    if (it != tuoLuos.end()) tuoLuos.erase(it);
}

// Explosion, sound and removal also happen when the battle is already over; only the kills need it
// running.
void Item_Bomb::Trigger() {
    battleeffects::Spawn("explosion", transform()->position());
    auto* game = TuoluoModule::InstanceOrNull();
    if (game) game->PlayMusic("bomb", false);
    if (BattleRuns() && game) {
        // Every victim dies before the battle's end is judged, so one blast gives one result.
        std::vector<TuoLuoItem*> victims;
        for (auto& ref : tuoLuos) {
            TuoLuoItem* top = ref.get();
            if (!top || top->isdie) continue;
            // A top can be listed more than once but must die only once.
            if (std::find(victims.begin(), victims.end(), top) != victims.end()) continue;
            victims.push_back(top);
        }
        game->HoldBattleEnd(true);
        for (TuoLuoItem* top : victims) {
            // Read before OnDie, so the comparison below uses the toucher as it stood at the
            // moment of death.
            TuoLuoItem* toucher = top->lastEnemy.get();
            top->OnDie();
            // One kill per death: the owner is credited unless it already was as the toucher.
            TuoLuoItem* bomber = owner.get();
            if (bomber && bomber != top && bomber != toucher) bomber->KillEnemyed(top);
        }
        // Released first, because ChecBattleEnd returns at once while the hold is on.
        game->HoldBattleEnd(false);
        game->ChecBattleEnd();
    }
    tuoLuos.clear();
    engine::Destroy(gameObject());
}
