#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

namespace {

// The renderer's type lives in the window library, which headless runs never load, so Find()
// cannot ask the engine's systems by type: each renderer is recorded here with its engine.
std::vector<std::pair<Engine*, RenderSystem*>>& Renderers() {
    static std::vector<std::pair<Engine*, RenderSystem*>> renderers;
    return renderers;
}

} // namespace

RenderSystem* RenderSystem::Find() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    for (auto& [engine, system] : Renderers())
        if (engine == e) return system;
    return nullptr;
}

void RenderSystem::Track(Engine& engine, RenderSystem* system) {
    Renderers().emplace_back(&engine, system);
}

void RenderSystem::Untrack(RenderSystem* system) {
    std::erase_if(Renderers(), [system](const auto& entry) { return entry.second == system; });
}

} // namespace engine
