/*
 * Opens real windows, runs engine frames in them and checks the result by reading pixels back and
 * comparing colours at chosen points. A test starts a TestEngine first, then opens the window,
 * places a camera and objects, and ticks before it calls ReadPixels, since the picture comes from
 * frames already drawn. Sizes and probe points come from the drawable size, which on a dense
 * display can be larger than the size asked for. The last test covers lifetime: the engine and the
 * backend handle are destroyed in both orders.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "WindowTestSupport.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Camera.h"
#include "engine/core/Screen.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

// Compares red, green and blue separately and ignores alpha. With the default tolerance an
// expected 14 accepts 8 to 20; the clear colour checks pass 1 instead, as a flat background needs
// room for rounding only.
bool Near(const uint8_t* p, int r, int g, int b, int tolerance = 6) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[2] - b) <= tolerance;
}

// The tag matters as well as the component: the material test finds this camera again through
// Camera::main(). The solid clear gives pixels not covered by an object a known colour.
Camera* NewCamera(glm::vec3 at, Color background) {
    auto* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition(at);
    auto* cam = go->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    return cam;
}

} // namespace

TEST(SdlBackend, ClearsToTheCameraColourAndWritesAScreenshot) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 540, 960);
    EXPECT_STREQ(backend->name(), "sdl");
    // Read from the backend rather than assumed to be 540 x 960, because window units and pixels
    // may differ.
    glm::ivec2 size = backend->drawableSize();
    EXPECT_EQ(Screen::width(), size.x);
    EXPECT_EQ(Screen::height(), size.y);
    NewCamera({0, 0, -10}, Color::FromBytes(0x0E, 0x17, 0x26));
    t.RunFrames(2);
    RgbaImage img = RenderSystem::Find()->ReadPixels();
    ASSERT_EQ(img.width, size.x);
    EXPECT_TRUE(Near(img.At(5, 5), 0x0E, 0x17, 0x26, 1));
    EXPECT_EQ(RenderSystem::Find()->stats().cameras, 1);

    std::filesystem::create_directories(windowtest::ArtifactPath(""));
    std::string path = windowtest::ArtifactPath("clear.png");
    // Removes the picture of an earlier run, so the load below can succeed only on a file written
    // now.
    std::filesystem::remove(path);
    ASSERT_TRUE(backend->SaveScreenshot(path));
    RgbaImage back;
    ASSERT_TRUE(LoadImageFile(path, &back));
    EXPECT_EQ(back.width, size.x);
    EXPECT_EQ(back.height, size.y);
    EXPECT_TRUE(Near(back.At(size.x / 2, size.y / 2), 0x0E, 0x17, 0x26, 1));
    // A path that cannot be written must give false and a logged error. The log check stops at the
    // folder, so it does not depend on the rest of the message.
    EXPECT_FALSE(backend->SaveScreenshot("/no/such/folder/shot.png"));
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "Cannot write the screenshot /no/such/folder"));
}

TEST(SdlBackend, LitBoxIsBrighterOnTheSideFacingTheLight) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 400, 400);
    NewCamera({0, 0, -5}, Color::black());
    auto* box = GameObject::Create("Box");
    box->AddComponent<MeshFilter>()->SetPrimitive(PrimitiveType::Box);
    box->AddComponent<MeshRenderer>()->sharedMaterial = std::make_shared<Material>(Color::white());
    // A 45 degree turn points one vertical edge at the camera, so two side faces share the view
    // and can be compared in one picture.
    box->transform()->SetEulerAngles({0, 45, 0});
    // quatLookAt points the local -Z axis at its argument. Passing -X therefore turns the engine's
    // +Z forward, the way the light travels, towards +X.
    auto* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>();
    // Light travelling to +X: the face towards -X (the left one on screen) is lit.
    sun->transform()->SetRotation(glm::quatLookAt(glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0)));
    t.RunFrames(1);
    RgbaImage img = RenderSystem::Find()->ReadPixels();
    glm::ivec2 s = backend->drawableSize();
    // The probes sit a twelfth of the width either side of the centre edge. For a drawable 400
    // wide that is 400 / 12 = 33, so x = 167 and x = 233, one on each visible face.
    const uint8_t* left = img.At(s.x / 2 - s.x / 12, s.y / 2);
    const uint8_t* right = img.At(s.x / 2 + s.x / 12, s.y / 2);
    SCOPED_TRACE(std::to_string(left[0]) + " / " + std::to_string(right[0]));
    // The margin of 60 levels keeps small shading or rounding differences from passing as
    // directional light.
    EXPECT_GT(left[0], right[0] + 60);
    EXPECT_GT(right[0], 40); // ambient light still shows the dark side
    EXPECT_TRUE(Near(img.At(3, 3), 0, 0, 0, 1));
    EXPECT_GE(RenderSystem::Find()->stats().drawCalls, 1);
    SavePng(img, windowtest::ArtifactPath("lit_box.png"));
}

TEST(SdlBackend, TexturedUnlitAndEmissiveMaterials) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 400, 200);
    NewCamera({0, 0, -5}, Color::black());
    // A 2 x 1 texture on an unlit quad: red on the left, green on the right.
    auto tex = std::make_shared<Texture2D>("stripes", 2, 1);
    tex->SetPixel(0, 0, Color::red());
    tex->SetPixel(1, 0, Color::green());
    // Point filtering keeps the two texels from blending, so a probe on either half reads pure red
    // or pure green.
    tex->filterMode = FilterMode::Point;
    auto* quad = GameObject::Create("Quad");
    quad->AddComponent<MeshFilter>()->SetPrimitive(PrimitiveType::Quad);
    auto* r = quad->AddComponent<MeshRenderer>();
    r->material().unlit = true;
    r->material().mainTexture = tex;
    quad->transform()->SetLocalScale({3, 3, 1});
    // The quad's centre, where the two colours meet, lies at x = -1.8. The probes at -2.5 and -1.1
    // fall on opposite sides of it.
    quad->transform()->SetPosition({-1.8f, 0, 0});
    // An emissive sphere with no light at all glows in its emission colour.
    auto* ball = GameObject::Create("Ball");
    ball->AddComponent<MeshFilter>()->SetPrimitive(PrimitiveType::Sphere);
    auto* br = ball->AddComponent<MeshRenderer>();
    // A black base colour reflects nothing, which leaves the emission as the only source of the
    // blue measured below.
    br->material().color = Color::black();
    br->material().emission = Color(0, 0, 1);
    ball->transform()->SetPosition({1.8f, 0, 0});
    // This setting is static and outlives the objects of this test, so it is changed for one frame
    // and set again straight after the tick.
    RenderSettings::ambientLight = Color::black();
    t.Tick();
    RenderSettings::ambientLight = Color(0.36f, 0.40f, 0.48f, 1);
    RgbaImage img = RenderSystem::Find()->ReadPixels();
    glm::ivec2 s = backend->drawableSize();
    // Screen points count y from the bottom while image rows count from the top, hence the flip:
    // with 200 rows, y = 100 becomes row 99. Without a main camera the point falls back to zero,
    // the bottom left pixel.
    auto at = [&](glm::vec3 w) {
        glm::vec3 p = Camera::main() ? Camera::main()->WorldToScreenPoint(w) : glm::vec3(0);
        return img.At(int(p.x), s.y - 1 - int(p.y));
    };
    EXPECT_TRUE(Near(at({-2.5f, 0, 0}), 255, 0, 0));
    EXPECT_TRUE(Near(at({-1.1f, 0, 0}), 0, 255, 0));
    EXPECT_TRUE(Near(at({1.8f, 0, 0}), 0, 0, 255));
}

TEST(SdlBackend, EngineAndBackendMayGoInEitherOrder) {
    {
        TestEngine t;
        OPEN_WINDOW_OR_SKIP(backend, 200, 200);
        NewCamera({0, 0, -5}, Color::blue());
        t.Tick();
        backend.reset(); // the window stays while the engine draws into it
        // This frame is drawn after the test has given up its handle, and the blue read back shows
        // that rendering still works.
        t.Tick();
        EXPECT_TRUE(Near(RenderSystem::Find()->ReadPixels().At(10, 10), 0, 0, 255, 1));
    }
    // Declared outside the block so that it outlives the engine created inside, the reverse of the
    // first half.
    std::unique_ptr<Backend> backend;
    {
        TestEngine t;
        backend = windowtest::OpenWindow(200, 200);
        ASSERT_TRUE(backend);
        t.Tick();
    }
    // With the engine gone there is no picture to save, and the call must report that by returning
    // false.
    EXPECT_FALSE(backend->SaveScreenshot(windowtest::ArtifactPath("gone.png")));
    backend.reset();
}
