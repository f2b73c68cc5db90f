// Steering: an opponent's choice of target and the player's sling drag.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/TestEngine.h"
#include "game/TuoluoModule.h"
#include "game/TuoluoRandom.h"
#include "game/battle/AI.h"
#include "game/battle/PlayerInput.h"
#include "game/battle/TuoLuoBattleSceneComp.h"
#include "game/battle/TuoLuoItem.h"

namespace {

// A running battle with three spawn points and no ground. The engine is the first member, so it
// exists before the constructor creates objects and is destroyed after the module.
struct Field {
    engine::TestEngine t;
    std::shared_ptr<TuoluoModule> game = std::make_shared<TuoluoModule>();
    Field() {
        game->BattleSceneComp = std::make_shared<TuoLuoBattleSceneComp>();
        battle().isBattle = true;
        // The order matters: the point at x = 1 is added last, and the first test tells the points
        // apart by x alone.
        for (float x : {-1.0f, 0.0f, 1.0f}) {
            auto* point = engine::GameObject::Create("p");
            point->transform()->SetPosition({x, 0, 2});
            battle().list_vec.emplace_back(point->transform());
        }
    }
    // The pointer hook and the module instance are static and would otherwise carry over into the
    // next test.
    ~Field() {
        PlayerInput::OverridePointer = nullptr;
        TuoluoModule::ResetInstance();
    }
    TuoLuoBattleSceneComp& battle() { return *game->BattleSceneComp; }
    // Gravity is off because nothing here would hold the top up; it moves only by its own
    // steering.
    TuoLuoItem* Top(const glm::vec3& at) {
        auto* go = engine::GameObject::Create("top");
        go->tag = "tuoluo";
        go->transform()->SetPosition(at);
        auto* item = go->AddComponent<TuoLuoItem>();
        auto* body = go->AddComponent<engine::Rigidbody>();
        body->useGravity = false;
        body->SetFreezeRotation(true);
        go->AddComponent<engine::SphereCollider>()->radius = 0.1f;
        item->data.Speed = 1;
        return item;
    }
};

} // namespace

// A top that has made no kill picks among the spawn points, but the last one is left out. Over 300
// seeded draws both other points must turn up and x = 1 must not.
TEST(Steering, AnOpponentWithoutKillsNeverHeadsForTheLastSpawnPoint) {
    Field f;
    TuoLuoItem* top = f.Top({0, 0, -3});
    auto* ai = top->gameObject()->AddComponent<AI>();
    f.t.RunFrames(1);
    TuoluoRandom::Seed(9);
    int first = 0, second = 0;
    for (int i = 0; i < 300; ++i) {
        ai->FindTarget();
        EXPECT_NE(ai->tar_vec.x, 1.0f);
        first += ai->tar_vec.x == -1.0f;
        second += ai->tar_vec.x == 0.0f;
        // The target takes the top's own height, which keeps the course level.
        EXPECT_FLOAT_EQ(ai->tar_vec.y, top->transform()->position().y);
    }
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_FLOAT_EQ(top->Direction.y, 0);
}

TEST(Steering, AnOpponentWithAKillHuntsThePlayerWhenNobodyElseIsLeft) {
    Field f;
    TuoLuoItem* player = f.Top({2, 0, 2});
    TuoLuoItem* hunter = f.Top({-2, 0, -2});
    TuoLuoItem* fallen = f.Top({0, 0, 5});
    f.battle().playertuoluo = player;
    // The list holds the hunter itself as well as the fallen top. It must skip both, which leaves
    // the player at (2, 2) as the one target on every call.
    f.battle().enemystuoluo = {hunter, fallen};
    auto* ai = hunter->gameObject()->AddComponent<AI>();
    f.t.RunFrames(1);
    fallen->isdie = true;
    // The flag that a credited kill sets is set by hand here, so no collision is needed.
    hunter->IsBuff = true;
    for (int i = 0; i < 20; ++i) {
        ai->FindTarget();
        EXPECT_FLOAT_EQ(ai->tar_vec.x, 2);
        EXPECT_FLOAT_EQ(ai->tar_vec.z, 2);
    }
    // From (-2, -2) to (2, 2) the course is (4, 0, 4), the diagonal. A dot product above 0.99
    // allows about 8 degrees of difference.
    EXPECT_GT(glm::dot(glm::normalize(hunter->Direction), glm::normalize(glm::vec3(1, 0, 1))),
              0.99f);
}

namespace {
// The pointer state that the hook hands to PlayerInput; the test changes it between frames to play
// a press and a drag.
PlayerInput::Pointer scripted;
PlayerInput::Pointer Scripted(PlayerInput&) {
    return scripted;
}
} // namespace

TEST(Steering, TheDragSendsThePlayerAwayAndEveryPressSetsANewAnchor) {
    Field f;
    TuoLuoItem* player = f.Top({0, 0, 0});
    player->gameObject()->AddComponent<PlayerInput>();
    PlayerInput::OverridePointer = &Scripted;
    f.t.RunFrames(1);
    // The test never sets this flag; it comes with the PlayerInput component.
    EXPECT_TRUE(player->IsPlayer);
    // The first flag is set only in the frame of the press, the second for as long as the pointer
    // is held. This position becomes the anchor.
    scripted = {true, true, false, {500, 500}};
    f.t.RunFrames(1);
    scripted = {false, true, false, {600, 500}}; // dragged to the right
    f.t.RunFor(1);
    EXPECT_LT(player->transform()->position().x, -0.1f) << "travels away from the drag";
    // The course is the anchor minus the pointer, 500 - 600 = -100, not normalized. Screen y maps
    // to world z in the same way: 100 - 160 = -60 further down.
    EXPECT_FLOAT_EQ(player->Direction.x, -100);
    // A collision stopped the top; a new press still sets a new anchor.
    player->isMove = false;
    scripted = {true, true, false, {100, 100}};
    f.t.RunFrames(1);
    scripted = {false, true, false, {100, 160}};
    f.t.RunFrames(1);
    EXPECT_FLOAT_EQ(player->Direction.x, 0);
    EXPECT_FLOAT_EQ(player->Direction.z, -60);
    // A drag shorter than 0.1 pixel does not move the top.
    scripted = {true, true, false, {50, 50}};
    f.t.RunFrames(1);
    // Read after the press frame, so that only movement during the tiny drag of 0.05 pixel counts.
    glm::vec3 at = player->transform()->position();
    scripted = {false, true, false, {50.05f, 50}};
    f.t.RunFor(0.5);
    EXPECT_FLOAT_EQ(player->transform()->position().x, at.x);
}
