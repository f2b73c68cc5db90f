#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

struct Counting : EngineSystem {
    explicit Counting(int o = 0) : order_(o) {}
    int order() const override { return order_; }
    void OnUpdate() override { ++updates; }
    void OnFixedStep(float) override { ++steps; }
    int updates = 0;
    int steps = 0;
    int order_;
};

// Adds a system that sorts before itself the first time its hook runs, as a callback that
// creates the first physics object or web request does.
struct Spawning : Counting {
    void OnUpdate() override {
        Counting::OnUpdate();
        if (!spawned) {
            spawned = true;
            Engine::Current().AddSystem(std::make_unique<Counting>(-50));
        }
    }
    bool spawned = false;
};

} // namespace

TEST(EngineSystem, SystemAddedDuringAPhaseDoesNotRepeatTheRunningOne) {
    TestEngine t(0.02);
    auto* spawning = static_cast<Spawning*>(t.engine().AddSystem(std::make_unique<Spawning>()));
    t.Tick();
    EXPECT_EQ(spawning->updates, 1);
    EXPECT_EQ(spawning->steps, 1);
    auto* added = t.engine().GetSystem<Counting>();
    ASSERT_NE(added, nullptr);
    t.Tick();
    EXPECT_EQ(spawning->updates, 2);
    // The added one runs from the next frame on, in its order.
    EXPECT_GE(t.engine().GetSystem<Counting>()->updates, 1);
}
