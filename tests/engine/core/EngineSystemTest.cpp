#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

int lateCalls = 0;
int earlyLateCalls = 0;

// Runs before Late in every phase; created only when Late first needs it.
struct Early : EngineSystem {
    int order() const override { return -10; }
    void OnLateUpdate() override { ++earlyLateCalls; }
};

// Creates a lower-ordered system in the middle of a phase, as a UI handler does when it
// starts the first tween of the game.
struct Late : EngineSystem {
    int order() const override { return 10; }
    void OnLateUpdate() override {
        ++lateCalls;
        Engine::Current().EnsureSystem<Early>();
    }
};

} // namespace

TEST(EngineSystem, ASystemCreatedDuringAPhaseDoesNotRepeatOthers) {
    TestEngine t;
    t.engine().EnsureSystem<Late>();
    t.Tick();
    EXPECT_EQ(lateCalls, 1);      // inserting Early ahead of it must not run Late again
    EXPECT_EQ(earlyLateCalls, 0); // the newcomer joins from the next phase
    t.Tick();
    EXPECT_EQ(lateCalls, 2);
    EXPECT_EQ(earlyLateCalls, 1);
}
