/*
 * Drives a computer top with two repeating timers that choose targets and a per-frame glide
 * towards the chosen one. FindTarget stores the waypoint in tar_vec and the heading in the top's
 * Direction; Update follows that heading while isMove is set. Timers and glide idle unless a
 * battle is running.
 */
#include "game/battle/AI.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/TuoluoModule.h"
#include "game/TuoluoRandom.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/battle/TuoLuoItem.h"

namespace {

TuoluoModule* RunningBattle() {
    auto* game = TuoluoModule::InstanceOrNull();
    return game && game->IsBattle() ? game : nullptr;
}

} // namespace

void AI::Start() {
    tuoLuo = GetComponent<TuoLuoItem>();
    // Drawn once per top, so each opponent keeps its own rhythm for as long as it lives.
    float period = TuoluoRandom::Range(2.0f, 4.0f);
    InvokeRepeating([this] { OnAddForce(); }, kFirstDecision, period, "OnAddForce");
    InvokeRepeating([this] { OnCheckMove(); }, kFirstDecision, kCheckMovePeriod, "OnCheckMove");
}

void AI::OnAddForce() {
    TuoLuoItem* top = tuoLuo.get();
    if (!RunningBattle() || !top || top->isdie) return;
    top->isMove = true;
    FindTarget();
}

void AI::OnCheckMove() {
    TuoLuoItem* top = tuoLuo.get();
    // A top that is still moving is left alone; only one whose isMove was cleared gets a new
    // target here.
    if (!RunningBattle() || !top || top->isdie || top->isMove) return;
    FindTarget();
    top->isMove = true;
    // The draw gives 0 to 99, and 86 to 99 pass: 14 values of 100.
    int r = TuoluoRandom::Range(0, 100);
    if (r > 85) top->UseItem(ItemType::TimeBomb);
}

void AI::FindTarget() {
    TuoLuoItem* top = tuoLuo.get();
    auto* game = TuoluoModule::InstanceOrNull();
    if (!top || !game || !game->BattleSceneComp) return;
    TuoLuoBattleSceneComp& battle = *game->BattleSceneComp;
    std::vector<glm::vec3> candidates;
    if (top->IsBuff) {
        if (auto* player = battle.PlayerTuoLuo())
            candidates.push_back(player->transform()->position());
        for (auto& ref : battle.enemystuoluo) {
            TuoLuoItem* enemy = ref.get();
            if (enemy && enemy != top && !enemy->isdie)
                candidates.push_back(enemy->transform()->position());
        }
    } else {
        for (auto& point : battle.Veclist())
            if (auto* t = point.get()) candidates.push_back(t->position());
    }
    // With nothing to aim at, the previous waypoint and heading stay in force.
    if (candidates.empty()) return;
    // The last candidate is never drawn while there are two or more: the game's opponents
    // have always behaved so.
    int count = int(candidates.size());
    // Range leaves out its upper bound, so four candidates give Range(0, 3), that is 0 to 2. A
    // single candidate is taken without a draw.
    int index = count - 1 <= 0 ? 0 : TuoluoRandom::Range(0, count - 1);
    glm::vec3 target = candidates[size_t(index)];
    glm::vec3 own = top->transform()->position();
    // The waypoint takes the top's own height, so a height gap to the spawn point cannot keep the
    // arrival check in Update from passing.
    tar_vec = {target.x, own.y, target.z};
    top->Direction = {target.x - own.x, 0, target.z - own.z};
}

void AI::Update() {
    TuoLuoItem* top = tuoLuo.get();
    if (!top || !top->isMove || !RunningBattle()) return;
    // The heading is zero when the target lies where the top stands, and normalising a zero vector
    // would put NaN into the position.
    if (glm::length(top->Direction) > 0)
        top->transform()->Translate(glm::normalize(top->Direction) * top->Speed() *
                                        engine::Time::deltaTime() * 0.5f,
                                    false);
    if (glm::distance(tar_vec, top->transform()->position()) <= 0.2f) FindTarget();
}
