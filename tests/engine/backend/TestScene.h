#pragma once
// The windowed test scene: an arena floor with a rim, the seven generated primitives lit by
// a soft directional light from the upper left (with shadows), and a particle burst. The
// render test probes it and the render benchmark times it.
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace testscene {

struct Scene {
    engine::Camera* camera = nullptr;
    engine::Light* light = nullptr;
    engine::MeshRenderer* floor = nullptr;
    std::vector<engine::MeshRenderer*> primitives;
    engine::ParticleSystem* burst = nullptr;
};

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

inline glm::quat LookRotation(glm::vec3 forward) {
    // The engine's forward is +Z; glm's quatLookAt looks down -Z.
    return glm::quatLookAtLH(glm::normalize(forward), glm::vec3(0, 1, 0));
}

inline Scene Build() {
    using namespace engine;
    Scene s;
    auto* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetPosition({0, 7, -9});
    camGo->transform()->SetRotation(LookRotation(glm::vec3(0, 0.5f, 0) - glm::vec3(0, 7, -9)));
    s.camera = camGo->AddComponent<Camera>();
    s.camera->clearFlags = CameraClearFlags::SolidColor;
    s.camera->backgroundColor = Color::FromBytes(0x0E, 0x17, 0x26);
    s.camera->fieldOfView = 50;

    auto* sun = GameObject::Create("Directional Light");
    sun->transform()->SetRotation(LookRotation({0.6f, -1.0f, 0.45f}));
    s.light = sun->AddComponent<Light>();
    s.light->color = Color(1, 0.96f, 0.9f);
    s.light->intensity = 0.9f;
    s.light->shadows = LightShadows::Soft;

    s.floor = AddShape("Floor", PrimitiveType::Disc, Color::FromBytes(0xC4, 0xCE, 0xE0), {0, 0, 0},
                       {0, 0, 0}, glm::vec3(12, 1, 12));
    auto* rim =
        AddShape("Rim", PrimitiveType::Torus, Color::FromBytes(0xE4, 0x57, 0x2E), {0, 0, 0});
    rim->GetComponent<MeshFilter>()->mesh = MeshPrimitives::Torus(6, 0.3f, 96, 16);

    struct Shape {
        const char* name;
        PrimitiveType type;
        Color color;
        glm::vec3 at, euler, scale;
    };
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
    fx->transform()->SetPosition({0.5f, 1.2f, -4.5f});
    s.burst = fx->AddComponent<ParticleSystem>();
    s.burst->burstCount = 80;
    s.burst->startSpeed = {1.5f, 3.0f};
    s.burst->startSize = {0.15f, 0.3f};
    s.burst->blend = BlendMode::Transparent;
    s.burst->startLifetime = {1.5f, 2.0f};
    s.burst->startColor = Color::FromBytes(0xFF, 0xEB, 0x04);
    s.burst->endColor = Color(1, 0.2f, 0.1f, 0);
    s.burst->drag = 0.8f;
    s.burst->randomSeed = 11;
    return s;
}

} // namespace testscene
