// libFuzzer target: arbitrary text as a prefab and as a scene, built and instantiated in a
// headless engine. Refusals are logged errors; nothing may throw out, crash or leave objects
// of a refused tree behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

TestEngine& FuzzEngine() {
    static TestEngine* engine = [] {
        Debug::SetStderr(false);
        return new TestEngine();
    }();
    return *engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestEngine& t = FuzzEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string error;
    auto prefab = Prefab::FromText("fuzz", text, "fuzz.json", &error);
    Check(prefab || !error.empty());
    if (prefab) {
        const int before = SceneManager::GetActiveScene().rootCount();
        GameObject* go = Instantiate(*prefab);
        Check(SceneManager::GetActiveScene().rootCount() == before + (go ? 1 : 0));
        if (go) {
            // A copy of what was built builds again.
            GameObject* copy = Instantiate(go);
            if (copy) Destroy(copy);
            Destroy(go);
        }
    }

    SceneManager::RegisterScene("Fuzz", text, "fuzz-scene.json");
    auto op = SceneManager::LoadSceneAsync("Fuzz");
    t.Tick();
    Check(op->isDone());
    SceneManager::UnregisterScene("Fuzz");
    t.log().Clear();
    return 0;
}
