#pragma once
// The enabled drawable components (mesh renderers, lights, particle systems), kept as they
// enable and disable, so that a frame walks lists instead of the scene graph.
#include <vector>

namespace engine {

class MeshRenderer;
class Light;
class ParticleSystem;

class RenderRegistry {
public:
    static void Add(MeshRenderer* r);
    static void Remove(MeshRenderer* r);
    static void Add(Light* l);
    static void Remove(Light* l);
    static void Add(ParticleSystem* p);
    static void Remove(ParticleSystem* p);

    // In order of enabling (removals keep the order of the rest).
    static const std::vector<MeshRenderer*>& meshRenderers();
    static const std::vector<Light*>& lights();
    static const std::vector<ParticleSystem*>& particleSystems();
};

} // namespace engine
