// The actors sample drawn in a window with a bolt in flight and the car in the air; the
// picture goes to test-artifacts/actors_sample.png for a person to look at. The test checks
// what a person would: every text of the head-up display fits its box at a readable size, and
// the bolt and the fighters are in view.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RgbaImage.h"
#include "engine/ui/Text.h"
#include "samples/actors/BoltSkill.h"
#include "samples/actors/SampleHud.h"
#include "tests/engine/backend/WindowTestSupport.h"
#include "tests/samples/actors/SampleStage.h"

using ActorsSample = sampletest::SampleStage;

namespace {

bool InView(const engine::Camera* camera, glm::vec3 p) {
    glm::vec3 v = camera->WorldToViewportPoint(p);
    return v.z > 0 && v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1;
}

} // namespace

TEST_F(ActorsSample, DrawsTheFightAndTheCar) {
    OPEN_WINDOW_OR_SKIP(backend, 540, 960);
    auto* render = engine::RenderSystem::Find();
    ASSERT_TRUE(render);
    glm::ivec2 size = render->drawableSize();
    engine::Screen::SetResolution(size.x, size.y);
    Boot();
    ASSERT_TRUE(t.RunUntil([&] { return sample->car->m_IsGrounded; }, 3));
    t.RunFor(0.5); // settled

    auto skill =
        std::dynamic_pointer_cast<sample::BoltSkill>(sample->archer->SkillReleaseComp->Skills[0]);
    auto& keys = engine::Input::Scripted();
    keys.Key(engine::KeyCode::Space);
    t.Tick();
    keys.Key(engine::KeyCode::F);
    ASSERT_TRUE(t.RunUntil([&] { return !skill->GetBullets().empty(); }, 2));
    t.RunFrames(8); // the bolt half way
    ASSERT_FALSE(skill->GetBullets().empty());
    auto bolt = std::dynamic_pointer_cast<sample::BoltBullet>(skill->GetBullets()[0]);
    ASSERT_TRUE(bolt && bolt->body);

    engine::RgbaImage img = render->ReadPixels();
    std::filesystem::create_directories(windowtest::ArtifactPath(""));
    ASSERT_TRUE(engine::SavePng(img, windowtest::ArtifactPath("actors_sample.png")));

    engine::Camera* camera = engine::Camera::main();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(InView(camera, bolt->body->transform()->position()));
    EXPECT_TRUE(InView(camera, sample->archer->transform()->position()));
    EXPECT_TRUE(InView(camera, sample->dummy->transform()->position()));
    EXPECT_TRUE(InView(camera, sample->car->transform()->position()));
    EXPECT_FALSE(sample->car->m_IsGrounded);
    for (auto* text : sample->hud->gameObject()->GetComponentsInChildren<engine::Text>()) {
        SCOPED_TRACE(text->text());
        EXPECT_FALSE(text->overflowing());
        EXPECT_GE(text->resolvedFontSize(), 28);
    }
}
