#pragma once
// Scene loading by name. A scene is a JSON asset (see docs/scene-format.md) registered under
// its name by whoever provides it (a bundle when it loads, the boot loader, a test).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Asset.h"
#include "engine/core/AsyncOperation.h"

namespace engine {

class Scene;

// LoadSceneAsync's operation: progress climbs to 0.9 and stays there while allowActivation is
// false; activation happens at the end of a frame, then isDone is true and progress 1.
class SceneLoadOperation : public AsyncOperation {
public:
    std::string sceneName;
    bool failed = false;
    std::string error;
};

class SceneManager {
public:
    static void RegisterScene(const std::string& name, std::string jsonText, std::string origin,
                              AssetResolver resolver = {});
    static void UnregisterScene(const std::string& name);
    static bool HasScene(const std::string& name);

    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    // Loads at the end of this frame (no operation to wait on).
    static void LoadScene(const std::string& name);
    // Reads a scene file and makes it the active scene now. False (with the error logged) on
    // failure; the current scene then stays as it was.
    static bool LoadSceneFromFile(const std::string& path);

    static Scene& GetActiveScene();

    // Called after a scene became active.
    static int AddSceneLoaded(std::function<void(Scene&)> callback);
    static void RemoveSceneLoaded(int id);
};

} // namespace engine
