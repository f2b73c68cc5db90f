/*
 * Plays battles without a person through two cooperating halves. Step, run after each frame, moves
 * a phase machine from the home scene into a battle, through the result panel and home again;
 * BotPointer, hooked into PlayerInput by the constructor, asks Steer for a direction and answers
 * as if a finger were dragging. The halves meet only in the module's battle scene component.
 * Report has to run before the battle count grows and while the battle scene and view components
 * still exist, because it reads the result from them.
 */
#include "game/bot/BattleBot.h"

#include <cstdio>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/TuoluoModule.h"
#include "game/TuoluoRandom.h"
#include "game/battle/Item_Bomb.h"
#include "game/battle/PlayerInput.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/battle/TuoLuoItem.h"
#include "game/data/TuoluoDataComp.h"
#include "game/home/TuoluoHomeSceneComp.h"
#include "game/home/TuoluoHomeViewComp.h"
#include "game/login/TuoLou_LoginView_Comp.h"
#include "game/plainhome/TuoluoPlainHomeSceneComp.h"
#include "game/view/TuoLuoSceneChanageViewComp.h"
#include "game/view/TuoLuo_BattleView_Comp.h"

namespace {

// Height is dropped, so every distance in Steer is horizontal; the y of the result is the world z.
glm::vec2 Flat(const glm::vec3& v) {
    return {v.x, v.z};
}

// The result has length 1, or 0 when V is shorter than 1e-5, which avoids a division by zero.
// Steer relies on this when it tests a direction for being missing.
glm::vec2 Unit(glm::vec2 v) {
    float l = glm::length(v);
    return l > 1e-5f ? v / l : glm::vec2(0);
}

// The way the bot wants its top to go: at the nearest opponent from the arena's inner side,
// so that the push carries the opponent outwards, and back towards solid ground when the top
// strays from the spawn points.
glm::vec2 Steer(const TuoLuoBattleSceneComp& battle, const TuoLuoItem& me) {
    glm::vec2 p = Flat(me.transform()->position());
    std::vector<glm::vec2> points;
    glm::vec2 centre(0);
    for (auto& ref : battle.Veclist())
        if (auto* t = ref.get()) {
            points.push_back(Flat(t->position()));
            centre += points.back();
        }
    // Without spawn points there is no centre to divide out; the zero direction leaves the drag on
    // its anchor.
    if (points.empty()) return {0, 0};
    centre /= float(points.size());
    float nearestPoint = std::numeric_limits<float>::max();
    glm::vec2 refuge = centre;
    for (auto& q : points)
        if (float d = glm::distance(p, q); d < nearestPoint) nearestPoint = d, refuge = q;
    // Getting back to ground comes before bombs and opponents: beyond 0.4 from the nearest spawn
    // point nothing else is considered.
    if (nearestPoint > 0.4f) return Unit(refuge - p);
    // Away from a ticking bomb, towards the ground around the nearest spawn point.
    for (Item_Bomb* bomb : Item_Bomb::Ticking()) {
        glm::vec2 b = Flat(bomb->transform()->position());
        if (glm::distance(p, b) < 0.75f) {
            glm::vec2 away = Unit(p - b);
            // A point scores its distance from the bomb less half its distance from the top. One
            // 2.0 from the bomb and 1.0 from the top scores 1.5 and beats one at 1.2 and 0.2,
            // which scores 1.1.
            glm::vec2 best = refuge;
            float score = -1e9f;
            for (auto& q : points)
                if (float s = glm::distance(q, b) - 0.5f * glm::distance(q, p); s > score)
                    score = s, best = q;
            // Fleeing and reaching the chosen point weigh the same, as both are unit vectors. The
            // first bomb found in range decides; later ones are not looked at.
            return Unit(away + Unit(best - p));
        }
    }

    const TuoLuoItem* target = nullptr;
    float best = std::numeric_limits<float>::max();
    for (auto& ref : battle.enemystuoluo) {
        TuoLuoItem* e = ref.get();
        if (!e || e->isdie) continue;
        float d = glm::distance(p, Flat(e->transform()->position()));
        if (d < best) best = d, target = e;
    }
    if (!target) return Unit(centre - p);
    glm::vec2 e = Flat(target->transform()->position());
    glm::vec2 outward = Unit(e - centre);
    // An opponent standing on the centre has no outward direction, so the line from the top to it
    // serves instead.
    if (glm::length(outward) < 0.5f) outward = Unit(e - p);
    // With the centre at (0,0) and the opponent at (1,0), staging is (0.7,0) and the pushing
    // target below is (1.1,0), just past the opponent, so that the top drives through it. A top at
    // (1,1) has a dot product of 0 and goes to staging first.
    glm::vec2 staging = e - outward * 0.3f;
    // Line up behind the opponent first unless already roughly on the inner side of it.
    bool lined = glm::dot(Unit(e - p), outward) > 0.6f;
    return Unit((lined ? e + outward * 0.1f : staging) - p);
}

PlayerInput::Pointer BotPointer(PlayerInput& input) {
    static const glm::vec2 kAnchor{540, 960};
    PlayerInput::Pointer pointer;
    auto* game = TuoluoModule::InstanceOrNull();
    TuoLuoItem* me = input.tuoLuo.get();
    if (!game || !game->BattleSceneComp || !me) return pointer;
    glm::vec2 want = Steer(*game->BattleSceneComp, *me);
    // A zero start position is taken as no drag yet, so the press comes first and the held frames
    // follow. The anchor must stay non-zero to be told apart from that state.
    if (glm::length(input.startPosition) == 0) {
        pointer.down = true;
        pointer.position = kAnchor;
        return pointer;
    }
    pointer.held = true;
    // The top travels away from the drag: drag the other way.
    pointer.position = kAnchor - want * 200.0f;
    return pointer;
}

} // namespace

BattleBot::BattleBot(int battles, uint64_t seed, bool standalone)
    : battles_(battles), seed_(seed), standalone_(standalone) {
    // The hook is a single static pointer: destroying any bot clears it, so bots should not
    // overlap in time.
    PlayerInput::OverridePointer = &BotPointer;
}

BattleBot::~BattleBot() {
    PlayerInput::OverridePointer = nullptr;
}

uint64_t BattleBot::BattleSeed(uint64_t seed, int index) {
    // Unsigned arithmetic wraps without error. Seed 2 and index 3 give 2000009, whatever was
    // played before, so one battle can be repeated alone.
    return seed * 1000003ull + uint64_t(index);
}

void BattleBot::Step() {
    auto* game = TuoluoModule::InstanceOrNull();
    if (!game || game->State != ormek::ModelBaseState::Start || Done()) return;
    bool changing = game->SceneChanageViewComp && game->SceneChanageViewComp->IsChanging();
    std::string scene = engine::SceneManager::GetActiveScene().name;
    float now = engine::Time::time();
    switch (phase_) {
    case Phase::WaitHome: {
        auto home = game->HomeScene();
        if (changing || scene != "home" || !home || home->GetProcess() < 1) return;
        // The bot plays as a local player when nobody has signed in.
        if (!game->DataComp->IsLogin()) {
            TuoluoPlainHomeSceneComp::EnsurePlayerRecord(*game);
            if (game->LoginView_Comp) game->LoginView_Comp->Hide();
            if (game->HomeViewComp) game->HomeViewComp->Show();
        }
        // The best top owned.
        auto& data = *game->DataComp;
        auto& rows = data.TuoluoDatas()->Datas;
        // Best is a row index, not an Id. Among owned tops of equal Star the later row wins.
        int best = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (data.PlayerData().IsHaveTuoluo(rows[i].Id) &&
                rows[i].Star >= rows[size_t(best)].Star)
                best = int(i);
        battleSeed_ = BattleSeed(seed_, played_);
        // Seeded before play is requested, so that random draws from that request on start from
        // this battle's seed.
        TuoluoRandom::Seed(battleSeed_);
        game->SetGotowarIndex(best);
        if (game->HomeViewComp && home == game->HomeSceneComp)
            game->HomeViewComp->PlayWith(best);
        else
            game->PlainHomeSceneComp->PlayClick();
        // Set again so that the chosen row stands whatever the play call did to the index.
        game->SetGotowarIndex(best);
        phase_ = Phase::WaitBattle;
        phaseStart_ = now;
        return;
    }
    case Phase::WaitBattle:
        if (game->IsBattle()) {
            phase_ = Phase::Fighting;
            // The clock restarts here, so time spent loading does not count towards the battle
            // limit.
            phaseStart_ = now;
        }
        return;
    case Phase::Fighting: {
        TuoLuoBattleSceneComp& battle = *game->BattleSceneComp;
        if (battle.result != 0) {
            phase_ = Phase::WaitPanel;
            return;
        }
        // The phase stays Fighting: the end is still noticed through battle.result on a later
        // step.
        if (now - phaseStart_ > kBattleTimeLimit) {
            // A stalemate: the bot gives up by leaving the arena.
            if (TuoLuoItem* me = battle.PlayerTuoLuo()) me->OnDie();
        }
        return;
    }
    case Phase::WaitPanel: {
        TuoLuo_BattleView_Comp& view = *game->BattleView_Comp;
        bool win = view.smt_win.get() && view.smt_win->activeSelf();
        bool lose = view.smt_lose.get() && view.smt_lose->activeSelf();
        if (!win && !lose) return;
        if (win)
            view.CancelClick();
        else
            view.CloseClick();
        // Comes after the click, so paidCoin and paidExp are read as the click left them, and
        // before the increment, as the line carries played_ + 1.
        Report();
        ++played_;
        phase_ = Phase::Leaving;
        if (Done() && standalone_) engine::Engine::Current().RequestQuit(0);
        return;
    }
    case Phase::Leaving:
        if (scene == "home" && !changing) phase_ = Phase::WaitHome;
        return;
    }
}

void BattleBot::Report() {
    auto* game = TuoluoModule::Instance();
    TuoLuoBattleSceneComp& battle = *game->BattleSceneComp;
    TuoLuo_BattleView_Comp& view = *game->BattleView_Comp;
    // Keeps insertion order, so the order of these assignments is the order of the printed
    // members.
    nlohmann::ordered_json line;
    line["battle"] = played_ + 1;
    line["seed"] = battleSeed_;
    line["arena"] = battle.arenaName;
    line["level"] = battle.levelAtStart;
    line["opponents"] = battle.opponents;
    line["result"] = battle.result == 1 ? "win" : "lose";
    float duration = battle.battleendtime - battle.battlestarttime;
    // Rounds to hundredths: 12.3456 becomes 1235 / 100 = 12.35.
    line["duration"] = double(std::lround(double(duration) * 100)) / 100;
    line["stars"] = battle.result == 1 ? battle.CalculateBattleStar() : 0;
    line["kills"] = battle.battleKills;
    line["coins"] = view.paidCoin;
    line["exp"] = view.paidExp;
    lastLine_ = line.dump();
    if (!standalone_) return;
    std::printf("%s\n", lastLine_.c_str());
    // Flushed so that a reader on a pipe gets each line when its battle ends, not when the buffer
    // fills.
    std::fflush(stdout);
}
