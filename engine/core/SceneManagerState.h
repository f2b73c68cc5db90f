#pragma once
// Internal state of SceneManager, owned by the engine.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"

namespace engine {

class Engine;
class GameObject;

class SceneManagerState {
public:
    struct Source {
        std::string text;
        std::string origin;
        AssetResolver resolver;
    };
    struct PendingLoad {
        std::shared_ptr<SceneLoadOperation> op;
        std::string name;
        bool built = false;
        std::vector<std::unique_ptr<GameObject>> roots;
    };

    std::map<std::string, Source> sources;
    std::vector<PendingLoad> pending;
    std::map<int, std::function<void(Scene&)>> loadedCallbacks;
    int nextCallbackId = 1;

    const Source* Find(const std::string& name) const;
    // Step 8 of the frame: build pending scenes, activate the first one allowed to.
    void ProcessLoads(Engine& engine);
    void Activate(Engine& engine, const std::string& name, const std::string& origin,
                  std::vector<std::unique_ptr<GameObject>> roots);
};

// Parses a scene text into detached root objects; false with ERROR on failure.
bool BuildScene(const std::string& text, const std::string& origin, const AssetResolver& resolver,
                std::vector<std::unique_ptr<GameObject>>& roots, std::string& error);

} // namespace engine
