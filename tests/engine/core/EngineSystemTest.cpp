#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

struct Added : EngineSystem {
    explicit Added(int o) : order_(o) {}
    int order() const override { return order_; }
    void OnUpdate() override { ++updates; }
    int updates = 0;
    int order_;
};

// Adds a system of order SPAWN the first time its hook runs, as a callback that creates the
// first physics object, or a window poll that creates the input system, does.
struct Spawning : EngineSystem {
    explicit Spawning(int spawn) : spawn(spawn) {}
    void OnUpdate() override {
        ++updates;
        if (updates == 1) Engine::Current().AddSystem(std::make_unique<Added>(spawn));
    }
    void OnFixedStep(float) override { ++steps; }
    int spawn;
    int updates = 0;
    int steps = 0;
};

} // namespace

TEST(EngineSystem, SystemAddedDuringAPhaseRunsOnceInOrderAndTheRunningOneIsNotRepeated) {
    struct Case {
        int spawnOrder;
        int addedUpdatesInFirstFrame; // one sorted after the running system joins this pass
    };
    for (Case c : {Case{-50, 0}, Case{50, 1}}) {
        TestEngine t(0.02);
        auto* spawning =
            static_cast<Spawning*>(t.engine().AddSystem(std::make_unique<Spawning>(c.spawnOrder)));
        t.Tick();
        EXPECT_EQ(spawning->updates, 1) << c.spawnOrder;
        EXPECT_EQ(spawning->steps, 1) << c.spawnOrder;
        auto* added = t.engine().GetSystem<Added>();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->updates, c.addedUpdatesInFirstFrame) << c.spawnOrder;
        t.Tick();
        EXPECT_EQ(spawning->updates, 2) << c.spawnOrder;
        EXPECT_EQ(added->updates, c.addedUpdatesInFirstFrame + 1) << c.spawnOrder;
    }
}
