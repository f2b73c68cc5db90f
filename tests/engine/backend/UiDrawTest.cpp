#include <gtest/gtest.h>

#include "TestScene.h"
#include "WindowTestSupport.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"

using namespace engine;

namespace {

// An overlay canvas in plain screen pixels.
Canvas* Overlay(const char* name, int sortingOrder) {
    auto* go = GameObject::Create(name);
    go->layer = 5;
    go->AddComponent<RectTransform>();
    auto* c = go->AddComponent<Canvas>();
    c->renderMode = RenderMode::ScreenSpaceOverlay;
    c->sortingOrder = sortingOrder;
    c->UpdateLayout();
    return c;
}

// An image centred at AT (pixels from the bottom-left).
Image* Box(Transform* parent, glm::vec2 at, glm::vec2 size, Color color) {
    auto* rt = testscene::AddRect(parent, "Box", {0, 0}, {0, 0}, at, size);
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->SetColor(color);
    return img;
}

// The pixel at screen point P (from the bottom-left).
Color Pixel(const RgbaImage& img, int x, int y) {
    return img.ColorAt(x, img.height - 1 - y);
}

bool Close(Color a, Color b, float tolerance = 0.03f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

} // namespace

TEST(UiDraw, MasksGroupsSortingAndTextures) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 400, 400);
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::black();

    Canvas* low = Overlay("Low", 0);
    Canvas* high = Overlay("High", 1);
    Transform* lowRoot = low->transform();
    Transform* highRoot = high->transform();

    // A mask of 100 x 100 at (100, 100) around a child four times its size.
    auto* maskImage = Box(lowRoot, {100, 100}, {100, 100}, Color::white());
    auto* mask = maskImage->gameObject()->AddComponent<Mask>();
    mask->showMaskGraphic = false;
    Box(maskImage->transform(), {50, 50}, {300, 300}, Color::blue());

    // Half-transparent green through a canvas group.
    auto* faded = Box(lowRoot, {300, 100}, {80, 80}, Color::green());
    faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;

    // White on the low canvas, yellow on the high one, overlapping at (300, 300).
    Box(lowRoot, {290, 300}, {100, 100}, Color::white());
    Box(highRoot, {310, 300}, {100, 100}, Color::FromBytes(255, 255, 0));

    // A raw image of a 2 x 1 texture: red left, blue right.
    auto tex = std::make_shared<Texture2D>("two", 2, 1);
    tex->SetPixel(0, 0, Color::red());
    tex->SetPixel(1, 0, Color::blue());
    tex->filterMode = FilterMode::Point;
    auto* rawRt = testscene::AddRect(lowRoot, "Raw", {0, 0}, {0, 0}, {100, 300}, {100, 50});
    rawRt->gameObject()->AddComponent<RawImage>()->SetTexture(tex);

    t.RunFrames(2);
    RgbaImage img = RenderSystem::Find()->ReadPixels();
    SavePng(img, windowtest::ArtifactPath("ui_draw.png"));
    float s = float(img.width) / 400.0f; // HiDPI drawables have more pixels
    auto P = [&](float x, float y) { return Pixel(img, int(x * s), int(y * s)); };

    EXPECT_TRUE(Close(P(100, 100), Color::blue()));  // inside the mask
    EXPECT_TRUE(Close(P(160, 100), Color::black())); // the child, clipped
    EXPECT_TRUE(Close(P(100, 40), Color::black()));
    EXPECT_TRUE(Close(P(300, 100), Color(0, 0.5f, 0), 0.02f));
    EXPECT_TRUE(Close(P(300, 300), Color::FromBytes(255, 255, 0))); // high canvas on top
    EXPECT_TRUE(Close(P(245, 300), Color::white()));
    EXPECT_TRUE(Close(P(75, 300), Color::red()));
    EXPECT_TRUE(Close(P(125, 300), Color::blue()));

    // Sorting order decides again when it changes.
    low->sortingOrder = 2;
    t.Tick();
    img = RenderSystem::Find()->ReadPixels();
    EXPECT_TRUE(Close(P(300, 300), Color::white()));
}

TEST(UiDraw, UntexturedImagesAndTextShareADrawCall) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 400, 400);
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->cullingMask = 0;
    Canvas* c = Overlay("List", 0);
    t.Tick();
    int base = RenderSystem::Find()->stats().drawCalls;
    for (int i = 0; i < 100; ++i)
        Box(c->transform(), {float(20 + (i % 10) * 36), float(20 + (i / 10) * 36)}, {30, 30},
            Color::FromBytes(i * 2, 100, 200));
    t.Tick();
    EXPECT_EQ(RenderSystem::Find()->stats().drawCalls, base + 1);

    // Text draws from the same atlas as untextured images: still one batch.
    auto* rt = testscene::AddRect(c->transform(), "Label", {0, 0}, {0, 0}, {200, 370}, {300, 60});
    rt->SetSiblingIndex(50);
    auto* label = rt->gameObject()->AddComponent<Text>();
    label->SetText("Level 12");
    t.Tick();
    EXPECT_EQ(RenderSystem::Find()->stats().drawCalls, base + 1);
    EXPECT_EQ(RenderSystem::Find()->stats().textUploads, 1);
    // A picture with a texture of its own in the middle splits the run in three.
    auto* pic = testscene::AddRect(c->transform(), "Picture", {0, 0}, {0, 0}, {380, 380}, {20, 20});
    pic->SetSiblingIndex(20);
    pic->gameObject()->AddComponent<RawImage>()->SetTexture(std::make_shared<Texture2D>("p", 2, 2));
    t.Tick();
    EXPECT_EQ(RenderSystem::Find()->stats().drawCalls, base + 3);
    EXPECT_EQ(RenderSystem::Find()->stats().textUploads, 0); // the unchanged label
    label->SetText("Level 13");
    t.Tick();
    EXPECT_EQ(RenderSystem::Find()->stats().textUploads, 1);
    RgbaImage img = RenderSystem::Find()->ReadPixels();
    SavePng(img, windowtest::ArtifactPath("ui_batch.png"));
}
