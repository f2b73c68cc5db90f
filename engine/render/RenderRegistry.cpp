/*
 * Keeps one list of non-owning pointers per component type, so a component must be removed before
 * it is destroyed.
 */
#include "engine/render/RenderRegistry.h"

#include <algorithm>

namespace engine {

namespace {
template <class T> std::vector<T*>& List() {
    // Each T gets its own list, created on first use and so independent of static initialization
    // order.
    static std::vector<T*> list;
    return list;
}
template <class T> void AddTo(T* item) {
    auto& l = List<T>();
    // A second add is ignored, and removing an absent item does nothing. Both change the live
    // list, so neither may happen while a caller iterates it.
    if (std::find(l.begin(), l.end(), item) == l.end()) l.push_back(item);
}
template <class T> void RemoveFrom(T* item) {
    auto& l = List<T>();
    auto it = std::find(l.begin(), l.end(), item);
    if (it != l.end()) l.erase(it);
}
} // namespace

void RenderRegistry::Add(MeshRenderer* r) {
    AddTo(r);
}
void RenderRegistry::Remove(MeshRenderer* r) {
    RemoveFrom(r);
}
void RenderRegistry::Add(Light* l) {
    AddTo(l);
}
void RenderRegistry::Remove(Light* l) {
    RemoveFrom(l);
}
void RenderRegistry::Add(ParticleSystem* p) {
    AddTo(p);
}
void RenderRegistry::Remove(ParticleSystem* p) {
    RemoveFrom(p);
}

const std::vector<MeshRenderer*>& RenderRegistry::meshRenderers() {
    return List<MeshRenderer>();
}
const std::vector<Light*>& RenderRegistry::lights() {
    return List<Light>();
}
const std::vector<ParticleSystem*>& RenderRegistry::particleSystems() {
    return List<ParticleSystem>();
}

} // namespace engine
