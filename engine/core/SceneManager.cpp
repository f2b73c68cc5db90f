/*
 * Turns registered scene text into live objects. LoadSceneAsync only queues a request;
 * ProcessLoads later builds its detached roots, drops failed requests and activates at most one
 * ready scene per call. LoadSceneFromFile skips the queue and activates before it returns. Both
 * routes share BuildScene and Activate, and the sources, queue and callbacks live in the engine's
 * SceneManagerState.
 */
#include "engine/core/SceneManager.h"

#include <fstream>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManagerState.h"

namespace engine {

namespace {
SceneManagerState& State() {
    return Engine::Current().sceneManager();
}

// The casts matter: tolower is undefined for negative char values other than EOF.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}
} // namespace

// An exact match wins; otherwise the first name in iteration order that differs only by case is
// returned.
const SceneManagerState::Source* SceneManagerState::Find(const std::string& name) const {
    if (auto it = sources.find(name); it != sources.end()) return &it->second;
    // Bundles may lower-case names, so fall back to a match without regard to case.
    for (auto& [n, s] : sources)
        if (EqualsNoCase(n, name)) return &s;
    return nullptr;
}

// Fills ROOTS with detached trees, or clears it and sets ERROR, so a caller never gets half a
// scene. A document without "objects" succeeds with no roots.
bool BuildScene(const std::string& text, const std::string& origin, const AssetResolver& resolver,
                std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) {
    std::string parseError;
    auto prefab = Prefab::FromText("scene", text, origin, &parseError);
    if (!prefab) {
        error = parseError;
        return false;
    }
    const auto& doc = prefab->data;
    try {
        if (!doc.is_object()) throw PrefabError("", "a scene must be a JSON object");
        auto it = doc.find("objects");
        if (it == doc.end()) return true;
        if (!it->is_array()) throw PrefabError("/objects", "expected an array");
        for (size_t i = 0; i < it->size(); ++i) {
            // A fresh context per root keeps the root pointer and deferred references of one tree
            // apart from the next. The third entry reports errors under "/objects/2".
            PrefabContext ctx;
            ctx.origin = origin;
            ctx.resolver = resolver;
            roots.push_back(BuildGameObject((*it)[i], ctx, "/objects/" + std::to_string(i)));
        }
    } catch (const PrefabError& e) {
        roots.clear();
        error = DescribePrefabError(origin, e);
        return false;
    } catch (const std::exception& e) {
        roots.clear();
        error = origin + ": " + JsonReason(e);
        return false;
    }
    return true;
}

// The swap comes first because AttachSceneRoots puts the roots into whichever scene is active.
// Callbacks run after the roots have been attached and woken.
void SceneManagerState::Activate(Engine& engine, const std::string& name, const std::string& origin,
                                 std::vector<std::unique_ptr<GameObject>> roots) {
    auto scene = std::make_unique<Scene>(name);
    scene->path = origin;
    engine.SwapActiveScene(std::move(scene));
    AttachSceneRoots(std::move(roots));
    // Iterating over a copy lets a callback add or remove callbacks; such changes take effect from
    // the next activation.
    auto callbacks = loadedCallbacks;
    for (auto& [id, cb] : callbacks)
        cb(engine.activeScene());
}

void SceneManagerState::ProcessLoads(Engine& engine) {
    if (pending.empty()) return;
    for (auto& p : pending) {
        // A load held back from activation stays queued across calls and must not be built twice.
        if (p.built) continue;
        p.built = true;
        const Source* src = Find(p.name);
        if (!src) {
            p.op->failed = true;
            p.op->error = "Scene '" + p.name +
                          "' couldn't be loaded because it has not been added "
                          "by any loaded bundle";
            continue;
        }
        std::string error;
        if (!BuildScene(src->text, src->origin, src->resolver, p.roots, error)) {
            p.op->failed = true;
            p.op->error = error;
            continue;
        }
        p.op->SetProgress(0.9f);
    }
    // Failed loads end now; the first ready one activates when allowed (one per frame).
    for (size_t i = 0; i < pending.size();) {
        // Erasing shifts the next entry into slot i, so i advances only for entries that stay. The
        // copied op outlives its erased entry.
        if (pending[i].op->failed) {
            auto op = pending[i].op;
            pending.erase(pending.begin() + i);
            Debug::LogError(op->error);
            op->Complete();
            continue;
        }
        ++i;
    }
    // Only the front entry is considered, so a load that disallows activation also holds back
    // those queued after it.
    if (pending.empty() || !pending.front().op->allowActivation) return;
    // Taken off the queue before activation, since code run by Activate may call LoadScene and
    // grow the vector.
    PendingLoad load = std::move(pending.front());
    pending.erase(pending.begin());
    // Looked up again because the source may have been unregistered since the build; the built
    // roots still activate, with an empty path.
    const Source* src = Find(load.name);
    Activate(engine, load.name, src ? src->origin : "", std::move(load.roots));
    load.op->Complete();
}

void SceneManager::RegisterScene(const std::string& name, std::string jsonText, std::string origin,
                                 AssetResolver resolver) {
    State().sources[name] = {std::move(jsonText), std::move(origin), std::move(resolver)};
}

void SceneManager::UnregisterScene(const std::string& name) {
    State().sources.erase(name);
}

bool SceneManager::HasScene(const std::string& name) {
    return State().Find(name) != nullptr;
}

// The name isn't checked here; an unknown one shows up as a failed operation once ProcessLoads
// reaches it.
std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = name;
    State().pending.push_back({op, name, false, {}});
    return op;
}

void SceneManager::LoadScene(const std::string& name) {
    LoadSceneAsync(name);
}

// Replaces the active scene at once and leaves queued loads in place, so one of them may replace
// this scene later.
bool SceneManager::LoadSceneFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Cannot read scene file " + path);
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    if (!BuildScene(buf.str(), path, {}, roots, error)) {
        Debug::LogError(error);
        return false;
    }
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    // Cuts at the first dot: "levels/boss.scene.json" becomes "boss".
    if (auto dot = name.find('.'); dot != std::string::npos) name = name.substr(0, dot);
    State().Activate(Engine::Current(), name, path, std::move(roots));
    return true;
}

Scene& SceneManager::GetActiveScene() {
    return Engine::Current().activeScene();
}

int SceneManager::AddSceneLoaded(std::function<void(Scene&)> callback) {
    auto& s = State();
    int id = s.nextCallbackId++;
    s.loadedCallbacks[id] = std::move(callback);
    return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
    State().loadedCallbacks.erase(id);
}

} // namespace engine
