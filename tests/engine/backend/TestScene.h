/*
 * Build() creates the objects in the running engine and hands back a Scene of plain pointers for
 * callers to probe or change. It sets up the camera and light first, then the floor, shapes and
 * particles, and adds the UI only when given text lines. In that case BuildCanvas must run before
 * BuildPanel, which hangs its rectangles under the canvas. Layer 5 ties the UI together: the UI
 * objects are put on it and the UI camera draws that layer alone.
 */
#pragma once
// The windowed test scene: an arena floor with a rim, the seven generated primitives lit by
// a soft directional light from the upper left (with shadows), and a particle burst. The
// render test probes it and the render benchmark times it.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace testscene {

// These pointers do not own anything and are valid only while the engine keeps the objects alive.
// The canvas, UI camera and panel stay null, and the text list stays empty, when the scene is
// built without lines.
struct Scene {
    engine::Camera* camera = nullptr;
    engine::Light* light = nullptr;
    engine::MeshRenderer* floor = nullptr;
    // In the order of the shape table in Build(): index 0 is the box, 5 the disc and 6 the plane.
    std::vector<engine::MeshRenderer*> primitives;
    engine::ParticleSystem* burst = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::Camera* uiCamera = nullptr;
    engine::Image* panel = nullptr;
    std::vector<engine::Text*> lines;
};

// Callers here pass the same point for both anchors. The rectangle then keeps the given size
// instead of stretching with its parent, and its position is an offset from that point.
inline engine::RectTransform* AddRect(engine::Transform* parent, const char* name,
                                      glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 at,
                                      glm::vec2 size) {
    using namespace engine;
    auto* go = GameObject::Create(name, parent);
    // Must match the bit in the UI camera's culling mask, or the element would not be drawn.
    go->layer = 5;
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(at);
    return rt;
}

// The UI root the game uses: a canvas drawn by an orthographic camera kept inside it, after
// the scene camera, scaled from the 1080 x 1920 reference.
inline void BuildCanvas(Scene& s) {
    using namespace engine;
    auto* go = GameObject::Create("UIRoot");
    go->layer = 5;
    auto* rt = go->AddComponent<RectTransform>();
    auto* camGo = GameObject::Create("UICamera", rt);
    s.uiCamera = camGo->AddComponent<Camera>();
    s.uiCamera->orthographic = true;
    s.uiCamera->orthographicSize = 20;
    // The negative near plane lets the camera also see what lies behind its own position, so UI
    // depth may vary either way.
    s.uiCamera->nearClipPlane = -100;
    s.uiCamera->farClipPlane = 100;
    // Higher than the scene camera's depth, which Build() leaves at its default, so the UI is
    // drawn later and ends up on top.
    s.uiCamera->depth = 10;
    // Clears depth but keeps colour: the 3D picture stays as the background, yet its depth values
    // cannot hide the UI.
    s.uiCamera->clearFlags = CameraClearFlags::Depth;
    // 1 << 5 selects layer 5 and nothing else, so the UI camera does not draw the 3D shapes a
    // second time.
    s.uiCamera->cullingMask = 1u << 5;
    s.canvas = go->AddComponent<Canvas>();
    s.canvas->renderMode = RenderMode::ScreenSpaceCamera;
    s.canvas->worldCamera = s.uiCamera;
    s.canvas->planeDistance = 50;
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    // Runs the layout at once, so the root is scaled before rectangles are added rather than at
    // the next frame.
    s.canvas->UpdateLayout();
}

// The eight languages' lines of tests/fixtures/text/EightLanguages.txt ("code<TAB>text").
inline std::vector<std::string> EightLanguages(const std::string& sourceDir) {
    // If the file cannot be opened, the loop does not run and the result is empty. Passed on to
    // Build(), that means a scene without UI.
    std::ifstream in(sourceDir + "/tests/fixtures/text/EightLanguages.txt");
    std::vector<std::string> out;
    std::string line;
    // Splits at the first tab only and keeps what follows, so "en<TAB>Hello" gives "Hello". Lines
    // without a tab are skipped.
    while (std::getline(in, line))
        if (auto tab = line.find('\t'); tab != std::string::npos)
            out.push_back(line.substr(tab + 1));
    return out;
}

// One line of text in each language the game speaks, on a panel in the lower half.
inline void BuildPanel(Scene& s, const std::vector<std::string>& lines) {
    using namespace engine;
    // Needs s.canvas to be set already. The anchor is the middle of the bottom edge, so the panel
    // stays at the bottom when the screen's shape changes.
    auto* panelRt =
        AddRect(s.canvas->rectTransform(), "Panel", {0.5f, 0}, {0.5f, 0}, {0, 480}, {1000, 860});
    s.panel = panelRt->gameObject()->AddComponent<Image>();
    // An alpha of 235 out of 255 lets a little of the scene show through the panel.
    s.panel->SetColor(Color::FromBytes(0x1B, 0x2A, 0x44, 235));
    // Offsets count from the panel's middle, starting near the top. Eight lines run from 380 down
    // to 380 - 7 * 104 = -348. A ninth would be centred at -452, past the panel's half height of
    // 430.
    float y = 380;
    for (auto& text : lines) {
        auto* rt = AddRect(panelRt, "Line", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {940, 96});
        auto* t = rt->gameObject()->AddComponent<Text>();
        t->SetText(text);
        t->SetFontSize(36);
        t->SetColor(Color::FromBytes(0xF4, 0xF6, 0xFA));
        t->SetAlignment(TextAnchor::MiddleLeft);
        s.lines.push_back(t);
        // The step is the line height of 96 plus a gap of 8.
        y -= 104;
    }
}

// Each call makes a material of its own, so changing one shape's look later leaves the others
// alone.
inline engine::MeshRenderer* AddShape(const char* name, engine::PrimitiveType type,
                                      engine::Color color, glm::vec3 at,
                                      glm::vec3 euler = glm::vec3(0),
                                      glm::vec3 scale = glm::vec3(1)) {
    using namespace engine;
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->transform()->SetEulerAngles(euler);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->SetPrimitive(type);
    auto* r = go->AddComponent<MeshRenderer>();
    auto m = std::make_shared<Material>(color);
    m->glossiness = 0.4f;
    r->sharedMaterial = m;
    return r;
}

// The direction may have any length except zero, as it is normalised here. It should not point
// straight up or down, because the fixed up vector would then be parallel to it and leave the roll
// undefined.
inline glm::quat LookRotation(glm::vec3 forward) {
    // The engine's forward is +Z; glm's quatLookAt looks down -Z.
    return glm::quatLookAtLH(glm::normalize(forward), glm::vec3(0, 1, 0));
}

inline void BuildCanvas(Scene& s);
inline void BuildPanel(Scene& s, const std::vector<std::string>& lines);

// The whole scene; with LINES, the UI panel too.
inline Scene Build(const std::vector<std::string>& lines = {}) {
    using namespace engine;
    Scene s;
    auto* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetPosition({0, 7, -9});
    // Target minus position: from (0, 7, -9) the camera looks along (0, -6.5, 9) at a point just
    // above the arena's centre.
    camGo->transform()->SetRotation(LookRotation(glm::vec3(0, 0.5f, 0) - glm::vec3(0, 7, -9)));
    s.camera = camGo->AddComponent<Camera>();
    s.camera->clearFlags = CameraClearFlags::SolidColor;
    s.camera->backgroundColor = Color::FromBytes(0x0E, 0x17, 0x26);
    s.camera->fieldOfView = 50;

    auto* sun = GameObject::Create("Directional Light");
    // This is the direction in which the light travels: right, down and away from the camera.
    // Shadows therefore fall to the right and towards the back.
    sun->transform()->SetRotation(LookRotation({0.6f, -1.0f, 0.45f}));
    s.light = sun->AddComponent<Light>();
    s.light->color = Color(1, 0.96f, 0.9f);
    s.light->intensity = 0.9f;
    s.light->shadows = LightShadows::Soft;

    s.floor = AddShape("Floor", PrimitiveType::Disc, Color::FromBytes(0xC4, 0xCE, 0xE0), {0, 0, 0},
                       {0, 0, 0}, glm::vec3(12, 1, 12));
    auto* rim =
        AddShape("Rim", PrimitiveType::Torus, Color::FromBytes(0xE4, 0x57, 0x2E), {0, 0, 0});
    // Replaces the mesh set by AddShape with a ring of radius 6 and tube radius 0.3, to go round
    // the floor scaled to 12. Scaling the stock torus evenly would have thickened the tube along
    // with the ring.
    rim->GetComponent<MeshFilter>()->mesh = MeshPrimitives::Torus(6, 0.3f, 96, 16);

    struct Shape {
        const char* name;
        PrimitiveType type;
        Color color;
        glm::vec3 at, euler, scale;
    };
    // Heights are chosen against the floor at y = 0: the box is centred at 0.5 and the 1.2 high
    // solids at 0.6, so they rest on it. The plane lies at 0.02, because at exactly 0 it would
    // share the floor's depth and flicker.
    const Shape shapes[] = {
        {"Box",
         PrimitiveType::Box,
         Color::FromBytes(0xFF, 0xB6, 0x27),
         {-3, 0.5f, 1.5f},
         {0, 30, 0},
         glm::vec3(1)},
        {"Sphere",
         PrimitiveType::Sphere,
         Color::FromBytes(0x3A, 0x7B, 0xD5),
         {-1, 0.6f, 2.5f},
         {0, 0, 0},
         glm::vec3(1.2f)},
        {"Cylinder",
         PrimitiveType::Cylinder,
         Color::FromBytes(0x3C, 0xB3, 0x71),
         {1, 0.6f, 2.5f},
         {0, 0, 0},
         glm::vec3(1, 1.2f, 1)},
        {"Cone",
         PrimitiveType::Cone,
         Color::FromBytes(0xFF, 0x00, 0xFF),
         {3, 0.6f, 1.5f},
         {0, 0, 0},
         glm::vec3(1, 1.2f, 1)},
        {"Torus",
         PrimitiveType::Torus,
         Color::FromBytes(0xFF, 0xEB, 0x04),
         {-2.5f, 0.3f, -1.2f},
         {0, 0, 0},
         glm::vec3(2)},
        {"Disc",
         PrimitiveType::Disc,
         Color::FromBytes(0x00, 0xFF, 0x00),
         {0, 0.8f, -1.5f},
         {-60, 0, 0},
         glm::vec3(1.4f)},
        {"Plane",
         PrimitiveType::Plane,
         Color::FromBytes(0xA9, 0xB4, 0xC8),
         {2.5f, 0.02f, -1.2f},
         {0, 20, 0},
         glm::vec3(1.5f)},
    };
    for (auto& sh : shapes)
        s.primitives.push_back(AddShape(sh.name, sh.type, sh.color, sh.at, sh.euler, sh.scale));
    // The thin shapes show from both sides.
    s.primitives[5]->material().doubleSided = true;

    auto* fx = GameObject::Create("Burst");
    fx->transform()->SetPosition({-0.5f, 3.6f, 3.0f});
    s.burst = fx->AddComponent<ParticleSystem>();
    s.burst->burstCount = 80;
    s.burst->startSpeed = {1.5f, 3.0f};
    s.burst->startSize = {0.15f, 0.3f};
    s.burst->blend = BlendMode::Transparent;
    s.burst->startLifetime = {1.5f, 2.0f};
    s.burst->startColor = Color::FromBytes(0xFF, 0xEB, 0x04);
    // The end colour has zero alpha, so with transparent blending particles fade out instead of
    // popping away.
    s.burst->endColor = Color(1, 0.2f, 0.1f, 0);
    s.burst->drag = 0.8f;
    // A fixed seed repeats the random choices, which keeps pictures and timings comparable between
    // runs.
    s.burst->randomSeed = 11;
    // The canvas must come first, as BuildPanel reads s.canvas without a null check.
    if (!lines.empty()) {
        BuildCanvas(s);
        BuildPanel(s, lines);
    }
    return s;
}

} // namespace testscene
