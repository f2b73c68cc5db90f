#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestScene.h"
#include "WindowTestSupport.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderQuality.h"
#include "engine/ui/CanvasGroup.h"

using namespace engine;

namespace {

glm::ivec2 PixelOf(const Camera* cam, glm::vec3 world, const RgbaImage& img) {
    glm::vec3 s = cam->WorldToScreenPoint(world);
    // Screen points start at the bottom-left; image rows at the top.
    return {int(std::lround(s.x)), img.height - 1 - int(std::lround(s.y))};
}

Color At(const RgbaImage& img, glm::ivec2 p) {
    return img.ColorAt(p.x, p.y);
}

float Luma(Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// The setting "render.quality" as the environment gives it, for one scope.
struct QualitySetting {
    explicit QualitySetting(const char* value) { setenv("TUOLUO_RENDER_QUALITY", value, 1); }
    ~QualitySetting() { unsetenv("TUOLUO_RENDER_QUALITY"); }
};

} // namespace

TEST(RenderScene, PrimitivesLightShadowsParticlesAndEightLanguages) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 540, 960);
    auto langs = testscene::EightLanguages(TUOLUO_SOURCE_DIR);
    ASSERT_EQ(langs.size(), 8u);
    auto scene = testscene::Build(langs);
    t.RunFrames(20); // the burst spreads out
    RgbaImage img = RenderSystem::Find()->ReadPixels();
    std::filesystem::create_directories(windowtest::ArtifactPath(""));
    SavePng(img, windowtest::ArtifactPath("render_scene.png"));
    const Camera* cam = scene.camera;

    // The clear colour above the arena.
    Color sky = img.ColorAt(img.width / 2, 4);
    EXPECT_NEAR(sky.r, 0x0E / 255.0f, 1.5f / 255);
    EXPECT_NEAR(sky.g, 0x17 / 255.0f, 1.5f / 255);
    EXPECT_NEAR(sky.b, 0x26 / 255.0f, 1.5f / 255);

    // Lit faces: the sphere's side towards the light is brighter than the side away from it,
    // and its colour is blue.
    glm::vec3 sphere = scene.primitives[1]->transform()->position();
    glm::vec3 toLight = -glm::normalize(scene.light->transform()->forward());
    Color lit =
        At(img, PixelOf(cam, sphere + 0.45f * glm::normalize(toLight + glm::vec3(0, 0, -1)), img));
    Color dark = At(img, PixelOf(cam, sphere + glm::vec3(0.55f, -0.1f, -0.2f), img));
    EXPECT_GT(lit.b, lit.r + 0.2f);
    EXPECT_GT(Luma(lit), Luma(dark) + 0.1f);

    // The box's top face catches the light: brighter than its colour under ambient light alone.
    glm::vec3 boxTop = scene.primitives[0]->transform()->position() + glm::vec3(0, 0.5f, 0);
    Color top = At(img, PixelOf(cam, boxTop, img));
    Color boxColor = scene.primitives[0]->drawMaterial().color;
    Color ambientOnly = boxColor * RenderSettings::ambientLight;
    EXPECT_GT(top.r, ambientOnly.r + 0.3f);
    EXPECT_GT(top.g, ambientOnly.g + 0.2f);

    // A shadow: the floor just past the cylinder, away from the light, is darker than the
    // open floor at the same distance on the other side.
    glm::vec3 cyl = scene.primitives[2]->transform()->position();
    glm::vec3 away = glm::normalize(glm::vec3(-toLight.x, 0, -toLight.z));
    Color shadowed = At(img, PixelOf(cam, glm::vec3(cyl.x, 0, cyl.z) + away * 0.9f, img));
    Color open = At(img, PixelOf(cam, glm::vec3(cyl.x, 0, cyl.z) - away * 1.2f, img));
    EXPECT_LT(Luma(shadowed), Luma(open) - 0.15f);
    EXPECT_GT(RenderSystem::Find()->stats().shadowCasters, 5);

    // Text: every line shows bright ink on the dark panel, inside its own rectangle.
    for (size_t i = 0; i < scene.lines.size(); ++i) {
        SCOPED_TRACE(langs[i]);
        auto c = scene.lines[i]->rectTransform()->GetWorldCorners();
        glm::ivec2 a = PixelOf(scene.uiCamera, c[0], img), b = PixelOf(scene.uiCamera, c[2], img);
        int ink = 0, columns = 0;
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
            bool any = false;
            for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
                Color px =
                    img.ColorAt(std::clamp(x, 0, img.width - 1), std::clamp(y, 0, img.height - 1));
                if (px.r > 0.85f && px.g > 0.85f && px.b > 0.85f) ++ink, any = true;
            }
            columns += any ? 1 : 0;
        }
        EXPECT_GT(ink, 150);
        EXPECT_GT(columns, 80); // a line of text, not a dot
    }
    Color panel = At(img, PixelOf(scene.uiCamera,
                                  scene.panel->rectTransform()->GetWorldCorners()[0] +
                                      glm::vec3(0.05f, 0.05f, 0),
                                  img));
    EXPECT_NEAR(panel.b, (0x44 * 0.92f + 0xE0 * 0.08f) / 255.0f, 0.08f); // panel over floor
    // Unchanged text is not drawn again into textures.
    EXPECT_EQ(RenderSystem::Find()->stats().textUploads, 0);
    EXPECT_GE(RenderSystem::Find()->stats().textCached, 8);

    // Particles: the burst brightens its neighbourhood compared with a frame without it.
    glm::vec3 burst = scene.burst->transform()->position();
    glm::ivec2 bp = PixelOf(cam, burst, img);
    int warm = 0;
    for (int dy = -40; dy <= 40; dy += 4)
        for (int dx = -40; dx <= 40; dx += 4) {
            Color c = img.ColorAt(bp.x + dx, bp.y + dy);
            if (c.r > 0.8f && c.g > 0.5f && c.b < 0.5f) ++warm;
        }
    EXPECT_GT(warm, 10);
    scene.burst->Stop(true);
    t.Tick();
    RgbaImage without = RenderSystem::Find()->ReadPixels();
    int changed = 0;
    for (int dy = -40; dy <= 40; dy += 4)
        for (int dx = -40; dx <= 40; dx += 4) {
            Color a = img.ColorAt(bp.x + dx, bp.y + dy), b = without.ColorAt(bp.x + dx, bp.y + dy);
            if (std::abs(a.r - b.r) + std::abs(a.b - b.b) > 0.3f) ++changed;
        }
    EXPECT_GT(changed, 20);
}

// The setting forces either level on any driver, and the cylinder's shadow falls on the
// floor at both: nine soft taps from the large map, or one hard tap from the small one.
TEST(RenderScene, SettingForcesEitherQualityLevelAndBothCastShadows) {
    for (RenderQuality level : {RenderQuality::High, RenderQuality::Low}) {
        SCOPED_TRACE(ToString(level));
        QualitySetting setting(ToString(level));
        TestEngine t;
        OPEN_WINDOW_OR_SKIP(backend, 540, 960);
        EXPECT_EQ(RenderSystem::Find()->quality(), level);
        auto scene = testscene::Build();
        t.RunFrames(2);
        RgbaImage img = RenderSystem::Find()->ReadPixels();
        SavePng(img,
                windowtest::ArtifactPath(std::string("render_scene_") + ToString(level) + ".png"));
        const Camera* cam = scene.camera;
        glm::vec3 toLight = -glm::normalize(scene.light->transform()->forward());
        glm::vec3 cyl = scene.primitives[2]->transform()->position();
        glm::vec3 away = glm::normalize(glm::vec3(-toLight.x, 0, -toLight.z));
        Color shadowed = At(img, PixelOf(cam, glm::vec3(cyl.x, 0, cyl.z) + away * 0.9f, img));
        Color open = At(img, PixelOf(cam, glm::vec3(cyl.x, 0, cyl.z) - away * 1.2f, img));
        EXPECT_LT(Luma(shadowed), Luma(open) - 0.15f);
        // The unshadowed side of the sphere is still lit by the light.
        glm::vec3 sphere = scene.primitives[1]->transform()->position();
        Color lit = At(
            img, PixelOf(cam, sphere + 0.45f * glm::normalize(toLight + glm::vec3(0, 0, -1)), img));
        EXPECT_GT(lit.b, lit.r + 0.2f);
    }
}

// Single-sided casters put only their faces turned to the light into the shadow map: a
// thin disc facing the light casts the same shadow single-sided as double-sided.
TEST(RenderScene, SingleSidedDiscFacingTheLightCastsItsShadow) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 540, 960);
    auto scene = testscene::Build();
    MeshRenderer* disc = scene.primitives[5];
    ASSERT_TRUE(disc->material().doubleSided);
    auto frame = [&] {
        t.Tick();
        return RenderSystem::Find()->ReadPixels();
    };
    auto differing = [](const RgbaImage& a, const RgbaImage& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                n += Luma(a.ColorAt(x, y)) - Luma(b.ColorAt(x, y)) > 0.05f ||
                     Luma(b.ColorAt(x, y)) - Luma(a.ColorAt(x, y)) > 0.05f;
        return n;
    };
    scene.burst->Stop(true);
    RgbaImage both = frame();
    disc->castShadows = false;
    RgbaImage none = frame();
    disc->castShadows = true;
    disc->material().doubleSided = false;
    RgbaImage single = frame();
    SavePng(single, windowtest::ArtifactPath("single_sided_disc.png"));
    EXPECT_GT(differing(both, none), 2000); // the disc's shadow covers that much floor
    EXPECT_LT(differing(both, single), 200);
}

TEST(RenderScene, CullingMaskViewportAndDepthOrder) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 400, 400);
    // A red box on layer 8, seen by a full-screen camera that leaves layer 8 out; a second
    // camera drawing later (higher depth) shows only layer 8 in the left half, clearing
    // depth but not colour.
    auto* box = testscene::AddShape("Red", PrimitiveType::Box, Color::red(), {0, 0, 0});
    box->material().unlit = true;
    box->gameObject()->layer = 8;
    auto* back = testscene::AddShape("Blue", PrimitiveType::Box, Color::blue(), {0, 0, 3},
                                     {0, 0, 0}, glm::vec3(20, 20, 1));
    back->material().unlit = true;

    auto* c1 = GameObject::Create("Wide")->AddComponent<Camera>();
    c1->transform()->SetPosition({0, 0, -5});
    c1->clearFlags = CameraClearFlags::SolidColor;
    c1->backgroundColor = Color::black();
    c1->cullingMask = ~(1u << 8);
    c1->depth = 0;
    auto* c2 = GameObject::Create("Left")->AddComponent<Camera>();
    c2->transform()->SetPosition({0, 0, -5});
    c2->clearFlags = CameraClearFlags::Depth;
    c2->cullingMask = 1u << 8;
    c2->rect = Rect(0, 0, 0.5f, 1);
    c2->depth = 1;
    t.Tick();
    RgbaImage img = RenderSystem::Find()->ReadPixels();
    int w = img.width, h = img.height;
    auto isRed = [](Color c) { return c.r > 0.9f && c.b < 0.1f; };
    auto isBlue = [](Color c) { return c.b > 0.9f && c.r < 0.1f; };
    // Right half: the wide camera only, blue wall, no red box.
    EXPECT_TRUE(isBlue(img.ColorAt(w * 3 / 4, h / 2)));
    // Left half: the left camera's narrower aspect shows the red box over the blue.
    Color left = img.ColorAt(w / 4, h / 2);
    EXPECT_TRUE(isRed(left));
    EXPECT_TRUE(isBlue(img.ColorAt(w / 4, 3)));
    EXPECT_EQ(RenderSystem::Find()->stats().cameras, 2);
    SavePng(img, windowtest::ArtifactPath("two_cameras.png"));
}

// Opaque meshes have their depth laid down before they are shaded; where two surfaces lie at
// one depth the one drawn last must still show everywhere, with no pixel lost to the depth
// test (the clear colour) or to the first surface.
TEST(RenderScene, CoplanarOpaqueSurfacesShowTheLastDrawnOnEveryPixel) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 200, 200);
    // Turned and scaled so that the quads' depth varies across the window.
    glm::vec3 angles(20, 35, 10), size(40, 40, 1);
    auto* first =
        testscene::AddShape("First", PrimitiveType::Quad, Color::red(), {0, 0, 0}, angles, size);
    auto* second =
        testscene::AddShape("Second", PrimitiveType::Quad, Color::green(), {0, 0, 0}, angles, size);
    auto* nearer = testscene::AddShape("Nearer", PrimitiveType::Box, Color::blue(),
                                       {0.3f, 0.2f, -1.5f}, {0, 0, 0}, glm::vec3(0.5f));
    for (auto* r : {first, second, nearer}) {
        r->material().unlit = true;
        r->material().doubleSided = true;
    }
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 0, -5});
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::black();
    t.Tick();
    RgbaImage img = RenderSystem::Find()->ReadPixels();
    SavePng(img, windowtest::ArtifactPath("coplanar_surfaces.png"));
    int green = 0, red = 0, blue = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color c = img.ColorAt(x, y);
            green += c.g > 0.9f && c.r < 0.1f;
            red += c.r > 0.5f;
            blue += c.b > 0.9f;
        }
    EXPECT_EQ(red, 0);
    EXPECT_GT(blue, 0);
    // The quads cover the window apart from the box in front.
    EXPECT_EQ(green + blue, img.width * img.height);
}

TEST(RenderScene, InvisibleUiGraphicsAreNotRasterised) {
    // A full-screen raycast target faded out by its renderer colour and a panel faded out by its
    // group cover every pixel; blending them changes nothing on screen, so they must not reach
    // the rasteriser at all.
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 200, 200);
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::black();
    testscene::Scene s;
    testscene::BuildCanvas(s);
    auto* canvasRt = s.canvas->rectTransform();
    auto* blocker = testscene::AddRect(canvasRt, "Blocker", {0, 0}, {1, 1}, {0, 0}, {0, 0})
                        ->gameObject()
                        ->AddComponent<Image>();
    blocker->SetColor(Color::green());
    auto* faded = testscene::AddRect(canvasRt, "Faded", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    faded->gameObject()->AddComponent<Image>()->SetColor(Color::red());
    auto* group = faded->gameObject()->AddComponent<CanvasGroup>();
    struct Frame {
        int triangles;
        Color centre;
    };
    auto frameWith = [&](float alpha) {
        blocker->SetRendererColor(Color(1, 1, 1, alpha));
        group->alpha = alpha;
        t.Tick();
        return Frame{RenderSystem::Find()->stats().triangles,
                     RenderSystem::Find()->ReadPixels().ColorAt(100, 100)};
    };
    Frame shown = frameWith(1), hidden = frameWith(0);
    EXPECT_GT(shown.centre.r, 0.9f);  // the red panel over the green one
    EXPECT_LT(hidden.centre.r, 0.1f); // the scene camera's black
    EXPECT_LT(hidden.centre.g, 0.1f);
    EXPECT_EQ(shown.triangles - hidden.triangles, 4); // two quads of two triangles each
}
