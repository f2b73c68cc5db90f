// Tops in the real physics: the push of a collision, critical hits, deaths and who gets the
// kill, the time bomb, and the single result of a battle.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/TestEngine.h"
#include "game/TuoluoModule.h"
#include "game/battle/Item_Bomb.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/battle/TuoLuoItem.h"

namespace {

// A game module with just its battle scene component, the battle running, on solid ground.
struct Arena {
    // Declared first so that the engine is there before the module and the ground, and goes last.
    engine::TestEngine t;
    std::shared_ptr<TuoluoModule> game = std::make_shared<TuoluoModule>();
    Arena() {
        game->BattleSceneComp = std::make_shared<TuoLuoBattleSceneComp>();
        battle().isBattle = true;
        auto* ground = engine::GameObject::Create("ground");
        // A box 1 high centred at -0.5 has its surface at y = 0. It reaches 5 units each way, so
        // tops placed at x = 20 or beyond have nothing under them.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->size = {10, 1, 10};
    }
    // The module instance is static, so it is cleared before the next test builds its own.
    ~Arena() { TuoluoModule::ResetInstance(); }
    TuoLuoBattleSceneComp& battle() { return *game->BattleSceneComp; }

    TuoLuoItem* Top(const glm::vec3& at, float attack = 0.5f, float defense = 0.5f,
                    float crit = 0) {
        auto* go = engine::GameObject::Create("top");
        go->tag = "tuoluo";
        go->transform()->SetPosition(at);
        auto* item = go->AddComponent<TuoLuoItem>();
        go->AddComponent<engine::Rigidbody>()->SetFreezeRotation(true);
        auto* sphere = go->AddComponent<engine::SphereCollider>();
        // Centre and radius are both 0.1, so a top placed at y = 0 just rests on the ground
        // instead of falling onto it or sinking in.
        sphere->center = {0, 0.1f, 0};
        sphere->radius = 0.1f;
        item->data.Attack = attack;
        item->data.Defense = defense;
        item->data.Crit = crit;
        // The reward for killing this top; the credit checks below count in multiples of these two
        // values.
        item->data.DropCoin = 30;
        item->data.DropExp = 200;
        return item;
    }

    // The small solid sphere is the bomb's body; the trigger on the child object is the blast zone
    // and moves with it. A top, with its own radius of 0.1, is held when its centre is within
    // about 0.55 of the bomb.
    Item_Bomb* Bomb(const glm::vec3& at, TuoLuoItem* owner) {
        auto* go = engine::GameObject::Create("item_bomb");
        go->transform()->SetPosition(at);
        go->AddComponent<engine::Rigidbody>()->SetFreezeRotation(true);
        go->AddComponent<engine::SphereCollider>()->radius = 0.06f;
        auto* bomb = go->AddComponent<Item_Bomb>();
        bomb->owner = owner;
        auto* blast = engine::GameObject::Create("blast", go->transform());
        auto* zone = blast->AddComponent<engine::SphereCollider>();
        zone->isTrigger = true;
        zone->radius = 0.45f;
        return bomb;
    }
};

// The colliding tops are lined up along x, so this component is the speed along the line of
// contact.
float SpeedX(TuoLuoItem* top) {
    return top->rbody->velocity().x;
}

} // namespace

TEST(TopPhysics, ACollisionPushesEachTopByTheOthersAttackOverItsDefence) {
    struct Case {
        const char* what;
        float attackA;        // A strikes B with this against B's defence 0.1
        glm::vec3 dirA, dirB; // courses
        float strengthB;      // B's push
    };
    // A's attack of 0.9 less B's defence of 0.1. In the first case the two are equal and only the
    // base push of 1.5 is left.
    const float advantage = 0.8f;
    // Parallel courses give 1.5 + 0.8 = 2.3. For opposite courses the sine of 180 is taken in
    // radians, about -0.801, so the push is 1.5 + 1.801 * 0.8, about 2.94, stronger than the
    // parallel one.
    for (const Case& c : std::vector<Case>{
             {"equal tops", 0.1f, {1, 0, 0}, {1, 0, 0}, 1.5f},
             {"parallel courses: the whole advantage",
              0.9f,
              {1, 0, 0},
              {1, 0, 0},
              1.5f + advantage},
             {"opposite courses: sine(180 rad)",
              0.9f,
              {1, 0, 0},
              {-1, 0, 0},
              1.5f + (1 - std::sin(180.0f)) * advantage},
         }) {
        SCOPED_TRACE(c.what);
        Arena a;
        // The two radii add up to 0.2, so at a distance of 0.199 the tops already overlap slightly
        // and collide at once, with next to no approach speed to blur the result. B's attack is
        // below A's defence, so A gets just the base push.
        TuoLuoItem* A = a.Top({-0.199f, 0, 0}, c.attackA, 0.5f);
        TuoLuoItem* B = a.Top({0, 0, 0}, 0.1f, 0.1f);
        A->Direction = c.dirA;
        B->Direction = c.dirB;
        // lastEnemy is set by the collision, so the speeds are read right after the push, before
        // friction can take much of it.
        ASSERT_TRUE(a.t.RunUntil([&] { return B->lastEnemy.get() == A; }, 1));
        EXPECT_EQ(A->lastEnemy.get(), B);
        EXPECT_FALSE(A->isMove);
        // Pushed apart along the line of the contact; B's push minus A's (1.5) is the gain.
        EXPECT_LT(SpeedX(A), 0);
        EXPECT_GT(SpeedX(B), 0);
        // Losses that hit both tops alike cancel out in the sum, so it is held to a closer
        // tolerance than B's speed alone.
        EXPECT_NEAR(SpeedX(B) + SpeedX(A), c.strengthB - 1.5f, 0.12f);
        EXPECT_NEAR(SpeedX(B), c.strengthB, 0.35f);
    }
}

TEST(TopPhysics, CriticalChanceGrowsWithEachHitAndResets) {
    Arena a;
    TuoLuoItem* hit = a.Top({0, 0, 0});
    TuoLuoItem* striker = a.Top({1, 0, 0}, 0.5f, 0.5f, 0.6f);
    // The chance is gathered on the top being hit, from the crit of whoever strikes it. A call
    // tests what has been gathered and adds the striker's crit on a miss: 0 misses and leaves 0.6,
    // then 0.6 hits and goes back to 0.
    EXPECT_FALSE(hit->checkCrit(*striker)) << "the first hit is never critical";
    EXPECT_FLOAT_EQ(hit->currCrit, 0.6f);
    EXPECT_TRUE(hit->checkCrit(*striker)) << "0.6 beats any draw up to 0.5";
    EXPECT_FLOAT_EQ(hit->currCrit, 0);
    // A striker with no crit adds nothing, so the chance stays at 0 and no check can succeed.
    TuoLuoItem* gentle = a.Top({2, 0, 0}, 0.5f, 0.5f, 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(hit->checkCrit(*gentle));
    // A critical hit adds 0.6 to the push of a real collision.
    TuoLuoItem* B = a.Top({3, 0, 0}, 0.1f, 0.1f);
    TuoLuoItem* A = a.Top({2.5f, 0, 0}, 0.1f, 0.5f, 0.6f);
    a.t.RunFrames(1);
    // The draw goes up to 0.5, so a chance of 1 makes the next hit critical for certain.
    B->currCrit = 1; // primed by earlier hits
    // Again 0.199 from B. Attack equals defence here, so B gets 1.5 + 0.6 against A's 1.5 and the
    // speeds add up to 0.6.
    A->transform()->SetPosition({2.801f, 0, 0});
    ASSERT_TRUE(a.t.RunUntil([&] { return B->lastEnemy.get() == A; }, 1));
    EXPECT_NEAR(SpeedX(B) + SpeedX(A), 0.6f, 0.12f);
    EXPECT_FLOAT_EQ(B->currCrit, 0);
}

TEST(TopPhysics, AFallCreditsTheLastToucherWhoGrows) {
    Arena a;
    TuoLuoItem* killer = a.Top({0, 0, 0});
    TuoLuoItem* victim = a.Top({20, 0, 0}); // off the ground: it falls
    // The kill goes to the last top that touched the victim; it is set by hand instead of by a
    // collision.
    victim->lastEnemy = killer;
    killer->IsPlayer = true;
    ASSERT_TRUE(a.t.RunUntil([&] { return victim->isdie; }, 2));
    EXPECT_FALSE(victim->gameObject()->activeSelf());
    EXPECT_EQ(killer->killNum, 1);
    EXPECT_TRUE(killer->IsBuff);
    // One kill adds 0.3 to the scale and 0.1 to the attack of 0.5, and pays the victim's 30 coins
    // and 200 experience.
    EXPECT_FLOAT_EQ(killer->transform()->localScale().x, 1.3f);
    EXPECT_FLOAT_EQ(killer->Attack(), 0.6f);
    EXPECT_EQ(killer->ObtainCoin, 30);
    EXPECT_EQ(killer->ObtainExp, 200);
    // Three kills and more leave the growth at its top.
    for (int i = 0; i < 4; ++i)
        killer->KillEnemyed(victim);
    // Five kills by now, but the scale stops at 1 + 3 * 0.3 = 1.9 instead of reaching 2.5.
    EXPECT_FLOAT_EQ(killer->transform()->localScale().x, 1.9f);
    EXPECT_FLOAT_EQ(killer->attach_Crit, 0.3f);
}

TEST(TopPhysics, NoDeathWhileNoBattleRunsAndNoCreditWithoutAToucher) {
    Arena a;
    // A player and an opponent stay on the ground, so the deaths below do not end the battle.
    a.battle().playertuoluo = a.Top({-2, 0, 0});
    a.battle().enemystuoluo = {a.Top({2, 0, 0})};
    // With the battle stopped, falling below the death height must leave the top alive.
    a.battle().isBattle = false;
    TuoLuoItem* faller = a.Top({20, 0, 0});
    a.t.RunFor(1);
    EXPECT_LT(faller->transform()->position().y, -1);
    EXPECT_FALSE(faller->isdie);
    a.battle().isBattle = true;
    TuoLuoItem* lonely = a.Top({25, 0, 0});
    ASSERT_TRUE(a.t.RunUntil([&] { return lonely->isdie; }, 2));
    // Neither falling top was ever touched, so there is nobody to credit.
    EXPECT_EQ(faller->killNum, 0);
}

TEST(TopPhysics, TouchingTheCatchFloorKills) {
    Arena a;
    auto* floor = engine::GameObject::Create("floor");
    floor->tag = "floor";
    // The surface is level with the ordinary ground at y = 0, so the top lands well above the fall
    // height and only the "floor" tag can explain its death.
    floor->transform()->SetPosition({30, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {4, 1, 4};
    TuoLuoItem* top = a.Top({30, 0.3f, 0});
    ASSERT_TRUE(a.t.RunUntil([&] { return top->isdie; }, 2));
    EXPECT_GT(top->transform()->position().y, TuoLuoItem::kFallHeight) << "killed by the floor";
}

TEST(TopPhysics, ABombKillsWhatItHoldsAndCreditsEachDeathOnce) {
    Arena a;
    TuoLuoItem* owner = a.Top({3, 0, 3});
    TuoLuoItem* toucher = a.Top({-3, 0, -3});
    // Both victims stand 0.25 from the bomb, inside the zone but clear of its body and of each
    // other, so no collision replaces the lastEnemy values set below.
    TuoLuoItem* struck = a.Top({0.25f, 0, 0});  // last touched by another top
    TuoLuoItem* bumped = a.Top({-0.25f, 0, 0}); // last touched by the bomb's owner
    TuoLuoItem* away = a.Top({0, 0, 2});
    struck->lastEnemy = toucher;
    bumped->lastEnemy = owner;
    owner->IsPlayer = true;
    a.Bomb({0, 0, 0}, owner);
    // The fuse runs about 5 seconds: nothing has died at 4.5, and the blast must come within the
    // next second.
    a.t.RunFor(4.5);
    EXPECT_FALSE(struck->isdie);
    ASSERT_TRUE(a.t.RunUntil([&] { return struck->isdie; }, 1.0));
    EXPECT_TRUE(bumped->isdie);
    EXPECT_FALSE(away->isdie);
    // A death in the blast credits the last toucher and the bomb's owner. The struck top gives one
    // kill to each; for the bumped top both are the owner, who gets one. That makes two kills and
    // 2 * 30 = 60 coins for the owner.
    EXPECT_EQ(toucher->killNum, 1);
    EXPECT_EQ(owner->killNum, 2) << "one for each victim, the bumped one only once";
    EXPECT_EQ(owner->ObtainCoin, 60);
}

TEST(TopPhysics, ABombAfterTheBattleKillsNobody) {
    Arena a;
    TuoLuoItem* owner = a.Top({3, 0, 3});
    TuoLuoItem* near = a.Top({0.2f, 0, 0});
    a.Bomb({0, 0, 0}, owner);
    // The bomb is lit while the battle runs and goes off after it has ended; 1 + 5 seconds reach
    // past the fuse.
    a.t.RunFor(1);
    a.battle().isBattle = false;
    a.t.RunFor(5);
    EXPECT_FALSE(near->isdie);
    EXPECT_EQ(owner->killNum, 0);
}

TEST(TopPhysics, OneBlastThatKillsThePlayerAndTheLastOpponentsLosesOnce) {
    Arena a;
    // All three tops stand within the zone without touching one another, so the blast alone
    // decides, and both sides are wiped out together.
    TuoLuoItem* player = a.Top({0.2f, 0, 0});
    TuoLuoItem* e1 = a.Top({-0.2f, 0, 0});
    TuoLuoItem* e2 = a.Top({0, 0, 0.25f});
    player->IsPlayer = true;
    a.battle().playertuoluo = player;
    a.battle().enemystuoluo = {e1, e2};
    a.Bomb({0, 0, 0}, e1);
    ASSERT_TRUE(a.t.RunUntil([&] { return player->isdie; }, 6));
    EXPECT_TRUE(e1->isdie && e2->isdie);
    // 2 is a loss and 1 a win. The player's death decides even though no opponent is left, in
    // whatever order the blast takes them.
    EXPECT_EQ(a.battle().result, 2);
    EXPECT_FALSE(a.battle().isBattle);
    // Once the battle is over a further check returns 0 and leaves the stored result alone.
    EXPECT_EQ(a.battle().ChecBattleEnd(), 0) << "a battle has one result";
    EXPECT_EQ(a.battle().result, 2);
}

TEST(TopPhysics, ABlastThatTakesTheLastOpponentsWinsOnce) {
    Arena a;
    // The player owns the bomb but stands 2 units away, outside the zone.
    TuoLuoItem* player = a.Top({2, 0, 0});
    TuoLuoItem* e1 = a.Top({-0.2f, 0, 0});
    TuoLuoItem* e2 = a.Top({0.2f, 0, 0});
    player->IsPlayer = true;
    a.battle().playertuoluo = player;
    a.battle().enemystuoluo = {e1, e2};
    a.Bomb({0, 0, 0}, player);
    ASSERT_TRUE(a.t.RunUntil([&] { return a.battle().result != 0; }, 6));
    EXPECT_EQ(a.battle().result, 1);
    // No top had touched the victims, so both kills come from owning the bomb.
    EXPECT_EQ(player->killNum, 2);
    EXPECT_EQ(a.battle().ChecBattleEnd(), 0);
    // A later death of the same battle changes nothing.
    e1->OnDie();
    EXPECT_EQ(a.battle().result, 1);
}
