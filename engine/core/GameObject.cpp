/*
 * Builds and walks the object tree: a scene owns its roots, and each object owns its components
 * and children through unique pointers, with raw pointers leading back up. Objects may be put
 * together detached, and no lifecycle call runs until an attach function links them into a scene.
 * From there, attaching, SetActive and AddComponent all hand over to Lifecycle, which calls Awake,
 * OnEnable, OnDisable and OnDestroy. Flags on each component keep those calls paired and
 * unrepeated. The lookups walk the roots of the loaded scenes and return active objects.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

// Puts the transform in slot 0 by hand. AddComponent can't be used here, because it treats a
// Transform as a replacement and copies the pose from the existing transform_, which is still
// null.
GameObject::GameObject(std::string n) {
    name = std::move(n);
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

// Makes no lifecycle calls itself; Lifecycle::Teardown does that beforehand. The explicit pop_back
// loop fixes the order, so the transform in slot 0 goes last.
GameObject::~GameObject() {
    // Children first, then components in reverse order of addition.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

std::unique_ptr<GameObject> GameObject::CreateDetached(std::string n) {
    return std::unique_ptr<GameObject>(new GameObject(std::move(n)));
}

GameObject* GameObject::Create(std::string n, Transform* parent) {
    return AttachGameObject(CreateDetached(std::move(n)), parent, false);
}

// Ownership moves to the parent or to the active scene, so the raw pointer is taken first. The
// local pose read before linking equals the world pose, since the object has no parent yet;
// writing it back afterwards keeps the object in place under a moved parent.
GameObject* AttachGameObject(std::unique_ptr<GameObject> object, Transform* parent,
                             bool worldPositionStays) {
    GameObject* go = object.get();
    glm::vec3 wp = go->transform()->localPosition();
    glm::quat wr = go->transform()->localRotation();
    if (parent) {
        go->parent_ = parent->gameObject();
        parent->gameObject()->children_.push_back(std::move(object));
        if (worldPositionStays) {
            go->transform()->SetPosition(wp);
            go->transform()->SetRotation(wr);
        }
    } else {
        Scene* scene = &Engine::Current().activeScene();
        go->scene_ = scene;
        scene->roots_.push_back(std::move(object));
    }
    // Under a detached parent scene() is null, so nothing runs now; attaching that parent's root
    // later activates the whole tree.
    if (go->activeInHierarchy() && go->scene()) Lifecycle::Activate(go);
    return go;
}

// Every root joins the scene before the first one is activated, so an Awake in the first root can
// already reach the last. The Refs cover roots destroyed by such a callback before their turn. The
// entries must not be null.
void AttachSceneRoots(std::vector<std::unique_ptr<GameObject>> roots) {
    Scene* scene = &Engine::Current().activeScene();
    std::vector<Ref<GameObject>> added;
    for (auto& root : roots) {
        root->scene_ = scene;
        added.emplace_back(root.get());
        scene->roots_.push_back(std::move(root));
    }
    for (auto& ref : added)
        if (GameObject* go = ref.get(); go && go->scene() && go->activeInHierarchy())
            Lifecycle::Activate(go);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_) return false;
    return true;
}

// Only the root's scene_ is read, so moving a subtree needs no update below it. Null means the
// tree is detached.
Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

// Lifecycle calls follow the effective state, not the flag. With an inactive parent, switching a
// child on leaves was and now both false: only the flag is stored, and the child wakes when the
// parent does.
void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    if (!scene() || was == now) return;
    if (now) Lifecycle::Activate(this);
    else Lifecycle::Deactivate(this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    if (auto* t = dynamic_cast<Transform*>(component.get())) {
        // Replace the transform, keeping the pose. The old one goes without lifecycle calls:
        // a transform has none.
        t->localPosition_ = transform_->localPosition_;
        t->localRotation_ = transform_->localRotation_;
        t->localScale_ = transform_->localScale_;
        t->gameObject_ = this;
        transform_ = t;
        // This assignment destroys the old transform, so the pose must be copied and transform_
        // redirected before it.
        components_[0] = std::move(component);
        t->Touch();
        if (scene() && activeInHierarchy()) Lifecycle::ComponentAdded(t);
        return t;
    }
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    if (scene() && activeInHierarchy()) Lifecycle::ComponentAdded(c);
    return c;
}

namespace {

// Depth first, parent before children. An inactive object hides its whole subtree, so checking
// activeSelf on the way down from a root is enough.
GameObject* FindByNameIn(GameObject* g, std::string_view n) {
    if (!g->activeSelf()) return nullptr;
    if (g->name == n) return g;
    for (auto& c : g->children())
        if (auto* r = FindByNameIn(c.get(), n)) return r;
    return nullptr;
}

GameObject* FindPathFrom(GameObject* start, std::string_view rest) {
    Transform* t = rest.empty() ? start->transform() : start->transform()->Find(rest);
    if (!t || !t->gameObject()->activeInHierarchy()) return nullptr;
    return t->gameObject();
}

template <class F> void ForEachObject(GameObject* g, F&& f) {
    f(g);
    for (auto& c : g->children()) ForEachObject(c.get(), f);
}

} // namespace

// Splits off the first name and leaves the rest to Transform::Find. For "a/b/c", first is "a" and
// rest is "b/c", tried from each active object named "a" until one leads to an active result. With
// "/a/b" only roots are tried as "a". A plain name has no slash and takes the simpler search.
GameObject* GameObject::Find(std::string_view path) {
    auto* e = Engine::CurrentOrNull();
    if (!e || path.empty()) return nullptr;
    bool anchored = path.front() == '/';
    if (anchored) path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
    for (Scene* s : e->loadedScenes()) {
        for (auto& root : s->roots()) {
            if (anchored || slash != std::string_view::npos) {
                // A path: its first name may be any object unless the path starts with '/'.
                GameObject* found = nullptr;
                auto visit = [&](GameObject* g) {
                    if (found || g->name != first) return;
                    if (!g->activeInHierarchy()) return;
                    found = FindPathFrom(g, rest);
                };
                if (anchored) visit(root.get());
                else ForEachObject(root.get(), visit);
                if (found) return found;
            } else if (auto* r = FindByNameIn(root.get(), first)) {
                return r;
            }
        }
    }
    return nullptr;
}

// Gathers every match before taking the first, so it costs a full walk of the loaded scenes.
GameObject* GameObject::FindWithTag(std::string_view t) {
    auto all = FindGameObjectsWithTag(t);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<GameObject*> out;
    auto* e = Engine::CurrentOrNull();
    if (!e) return out;
    for (Scene* s : e->loadedScenes())
        for (auto& root : s->roots())
            ForEachObject(root.get(), [&](GameObject* g) {
                if (g->tag == t && g->activeInHierarchy())
                    out.push_back(g);
            });
    return out;
}

// --- Lifecycle ---------------------------------------------------------------------------

namespace {
// Stops exceptions from user callbacks here and logs them, so one failing component doesn't cut
// short the walk over the others.
void CallSafely(const char* what, Component* c, void (Component::*fn)()) {
    try {
        (c->*fn)();
    } catch (const std::exception& e) {
        Debug::LogException(std::string(what) + " of " + c->gameObject()->name + ": " + e.what());
    } catch (...) {
        Debug::LogException(std::string(what) + " of " + c->gameObject()->name +
                            ": unknown exception");
    }
}
} // namespace

// The flag is set before OnEnable runs, so a callback that leads back here returns at once. It
// also stays set if OnEnable throws, so OnDisable still follows later. Start is queued only for
// behaviours that haven't started, hence not again on re-enabling.
void Lifecycle::EnableComponent(Component* c) {
    if (c->enableCalled_ || !c->IsEnabledSelf()) return;
    c->enableCalled_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        Engine::Current().RegisterActive(b);
        if (!b->started_) Engine::Current().QueueStart(b);
    }
    CallSafely("OnEnable", c, &Component::OnEnable);
}

// Does nothing unless EnableComponent ran before, which keeps OnEnable and OnDisable paired.
// Coroutines are left alone here; Deactivate and TeardownComponent stop them.
void Lifecycle::DisableComponent(Component* c) {
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    if (auto* b = dynamic_cast<Behaviour*>(c)) Engine::Current().UnregisterActive(b);
    CallSafely("OnDisable", c, &Component::OnDisable);
}

void Lifecycle::ComponentAdded(Component* c) {
    if (c->IsDestroyPending()) return;
    Ref<Component> alive(c);
    if (!c->awakened_) {
        c->awakened_ = true;
        CallSafely("Awake", c, &Component::Awake);
    }
    // Awake may have destroyed the component or deactivated its object, so both are checked again
    // before enabling.
    if (alive && c->gameObject() && c->gameObject()->activeInHierarchy()) EnableComponent(c);
}

namespace {
// The walks below call user code, which may add, destroy or move components and children.
// They go over what the object held when the walk began and skip what has gone or moved
// since; what is added meanwhile gets its calls when it is added.
std::vector<Ref<Component>> ComponentsOf(const GameObject* go) {
    std::vector<Ref<Component>> out;
    out.reserve(go->components().size());
    for (auto& c : go->components()) out.emplace_back(c.get());
    return out;
}
std::vector<Ref<GameObject>> ChildrenOf(const GameObject* go) {
    std::vector<Ref<GameObject>> out;
    out.reserve(go->children().size());
    for (auto& c : go->children()) out.emplace_back(c.get());
    return out;
}
} // namespace

// Each component gets Awake and then OnEnable before the next one's Awake, and parents come before
// children. Awake runs once and even on a disabled component; EnableComponent does the enabled
// check.
void Lifecycle::Activate(GameObject* go) {
    if (!go->activeInHierarchy()) return;
    Ref<GameObject> keep(go);
    for (auto& ref : ComponentsOf(go)) {
        if (!keep || !go->activeInHierarchy()) return;
        Component* c = ref.get();
        if (!c || c->IsDestroyPending()) continue;
        if (!c->awakened_) {
            c->awakened_ = true;
            CallSafely("Awake", c, &Component::Awake);
        }
        if (ref && keep && go->activeInHierarchy()) EnableComponent(c);
    }
    for (auto& ref : ChildrenOf(go)) {
        if (!keep || !go->activeInHierarchy()) return;
        GameObject* child = ref.get();
        // A child switched off itself is skipped with its subtree; its own SetActive(true)
        // activates it later.
        if (child && child->parent_ == go && child->activeSelf_) Activate(child);
    }
}

// Unlike teardown, this stops coroutines but doesn't cancel pending Invoke calls.
void Lifecycle::Deactivate(GameObject* go) {
    Ref<GameObject> keep(go);
    for (auto& ref : ComponentsOf(go)) {
        if (!keep) return;
        Component* c = ref.get();
        if (!c) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c)) Engine::Current().StopCoroutines(b);
        DisableComponent(c);
    }
    for (auto& ref : ChildrenOf(go)) {
        if (!keep) return;
        GameObject* child = ref.get();
        if (child && child->parent_ == go && child->activeSelf_) Deactivate(child);
    }
}

// OnDisable comes before OnDestroy. A component that never had Awake gets no OnDestroy, and
// destroyCalled_ prevents a second one.
void Lifecycle::TeardownComponent(Component* c) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        Engine::Current().StopCoroutines(b);
        Engine::Current().CancelInvoke(b, {});
    }
    DisableComponent(c);
    if (c->awakened_ && !c->destroyCalled_) {
        c->destroyCalled_ = true;
        CallSafely("OnDestroy", c, &Component::OnDestroy);
    }
}

// Runs the final callbacks bottom-up and frees nothing itself. Inactive children are included, and
// components go in reverse order, so the transform comes last.
void Lifecycle::Teardown(GameObject* go) {
    for (auto& ref : ChildrenOf(go))
        if (GameObject* child = ref.get(); child && child->parent_ == go) Teardown(child);
    auto components = ComponentsOf(go);
    for (size_t i = components.size(); i-- > 0;)
        if (Component* c = components[i].get()) TeardownComponent(c);
}

} // namespace engine
