// Cost of one physics step: the battle's eleven tops gliding on a mesh arena, and a thousand
// balls in a box. Each iteration is one 0.02 s frame, which runs exactly one step.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/assets/MeshPrimitives.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

GameObject* Top(glm::vec3 at) {
    auto* g = GameObject::Create("Top");
    g->tag = "tuoluo";
    g->transform()->SetPosition(at);
    auto* s = g->AddComponent<SphereCollider>();
    s->center = {0, 0.1f, 0};
    s->radius = 0.1f;
    g->AddComponent<Rigidbody>()->SetFreezeRotation(true);
    return g;
}

// A round arena with a rim, made of triangles like an imported model.
std::shared_ptr<Mesh> Arena() {
    auto floor = MeshPrimitives::Disc(3, 64);
    auto rim = MeshPrimitives::Torus(3, 0.15f, 64, 12);
    auto mesh = std::make_shared<Mesh>();
    for (auto* part : {floor.get(), rim.get()}) {
        uint32_t base = uint32_t(mesh->vertices.size());
        mesh->vertices.insert(mesh->vertices.end(), part->vertices.begin(), part->vertices.end());
        for (uint32_t i : part->indices)
            mesh->indices.push_back(base + i);
    }
    return mesh;
}

void StepTopsOnMeshArena(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t(0.02);
    GameObject::Create("Arena")->AddComponent<MeshCollider>()->sharedMesh = Arena();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> spread(-2, 2);
    std::vector<Rigidbody*> tops;
    for (int i = 0; i < 11; ++i)
        tops.push_back(Top({spread(rng), 0.05f, spread(rng)})->GetComponent<Rigidbody>());
    t.RunFor(1);
    int step = 0;
    for (auto _ : state) {
        // Keep them moving into each other, as steering and hits do in a battle.
        if (step++ % 25 == 0)
            for (auto* rb : tops) {
                glm::vec3 toCentre = -rb->position();
                toCentre.y = 0;
                rb->AddForce(toCentre * 0.8f + glm::vec3(spread(rng), 0, spread(rng)) * 0.3f,
                             ForceMode::Impulse);
            }
        t.Tick();
    }
    state.counters["bodies"] = double(tops.size());
}
BENCHMARK(StepTopsOnMeshArena)->Unit(benchmark::kMicrosecond);

void StepBallsInABox(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t(0.02);
    const float half = 2;
    auto wall = [&](glm::vec3 at, glm::vec3 size) {
        auto* g = GameObject::Create("Wall");
        g->transform()->SetPosition(at);
        g->AddComponent<BoxCollider>()->size = size;
    };
    wall({0, -0.5f, 0}, {2 * half + 2, 1, 2 * half + 2});
    wall({-half - 0.5f, 2, 0}, {1, 4, 2 * half});
    wall({half + 0.5f, 2, 0}, {1, 4, 2 * half});
    wall({0, 2, -half - 0.5f}, {2 * half, 4, 1});
    wall({0, 2, half + 0.5f}, {2 * half, 4, 1});
    const int count = int(state.range(0));
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> jitter(-0.02f, 0.02f);
    for (int i = 0; i < count; ++i) {
        int x = i % 16, z = (i / 16) % 16, y = i / 256;
        auto* g = GameObject::Create("Ball");
        g->transform()->SetPosition({-1.75f + 0.23f * x + jitter(rng), 0.15f + 0.25f * y,
                                     -1.75f + 0.23f * z + jitter(rng)});
        g->AddComponent<SphereCollider>()->radius = 0.1f;
        g->AddComponent<Rigidbody>();
    }
    // Just dropped (tumbling), or four seconds later piled up: a pile of balls keeps rolling,
    // so it stays one awake island.
    t.RunFor(state.range(1) ? 4 : 0.2);
    for (auto _ : state)
        t.Tick();
    state.counters["bodies"] = double(count);
}
BENCHMARK(StepBallsInABox)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->ArgNames({"balls", "piled"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
