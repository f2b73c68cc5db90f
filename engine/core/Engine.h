#pragma once
// Engine: owns the scenes, the frame loop and the engine systems. One engine is current at a
// time (Engine::Current()); the static helpers (Time, GameObject::Find, Destroy, ...) use it.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Behaviour;
class GameObject;
class Scene;
class SceneManagerState;
struct CoroutineState;
struct InvokeCall;

struct TimeState {
    double lastNow = 0;
    double startNow = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixedStep = false;
};

class Engine {
public:
    // CLOCK is borrowed and must outlive the engine; nullptr uses a real clock.
    explicit Engine(Clock* clock = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    // One frame: time, input and main-thread queue, fixed steps, Start/Update/routines/Invoke,
    // LateUpdate, render, end-of-frame routines, destroy queue and scene activation.
    void Tick();

    Clock& clock() const { return *clock_; }
    TimeState& time() { return time_; }

    EngineSystem* AddSystem(std::unique_ptr<EngineSystem> system);
    template <class T> T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    // The system of type T, created on first use.
    template <class T> T& EnsureSystem() {
        if (auto* t = GetSystem<T>()) return *t;
        return *static_cast<T*>(AddSystem(std::make_unique<T>()));
    }

    void RequestQuit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

    // Scenes: the active one and the one holding objects kept across loads.
    Scene& activeScene() const { return *activeScene_; }
    Scene& persistentScene() const { return *persistentScene_; }
    std::vector<Scene*> loadedScenes() const;
    SceneManagerState& sceneManager() { return *sceneManager_; }

    // Used by the object model.
    void QueueDestroy(Object* object, float delay);
    void RegisterActive(Behaviour* b);
    void UnregisterActive(Behaviour* b);
    void QueueStart(Behaviour* b);
    uint64_t StartCoroutine(Behaviour* owner, Routine routine);
    void StopCoroutine(Behaviour* owner, uint64_t id);
    void StopCoroutines(Behaviour* owner);
    void AddInvoke(Behaviour* owner, std::function<void()> fn, float delay, float rate,
                   std::string key);
    void CancelInvoke(Behaviour* owner, const std::string& key);
    bool IsInvoking(const Behaviour* owner, const std::string& key) const;
    // Replaces the active scene (scene activation); objects kept across loads survive.
    void SwapActiveScene(std::unique_ptr<Scene> scene);
    // Destroys every object of every scene now (OnDisable, OnDestroy).
    void DestroyAllScenes();
    void DestroyNow(Object* object);

    size_t activeBehaviourCount() const;
    size_t runningCoroutineCount() const;

private:
    void AdvanceTime();
    void RunStarts();
    void RunFixedSteps();
    void CallStarted(void (Behaviour::*call)(), const char* what);
    void CompactActive();
    void ResumeCoroutines(int phase);
    void StepCoroutine(CoroutineState& c);
    void RunInvokes();
    void ProcessDestroyQueue();

    Clock* clock_;
    std::unique_ptr<Clock> ownedClock_;
    TimeState time_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    std::unique_ptr<SceneManagerState> sceneManager_;

    std::vector<Behaviour*> active_;
    bool activeDirty_ = false;
    std::vector<Ref<Behaviour>> startQueue_;
    std::vector<std::unique_ptr<CoroutineState>> coroutines_;
    uint64_t nextCoroutineId_ = 1;
    // The routine scheduler's counters belong to this engine, so a routine here never waits on
    // the steps of another engine of the process.
    uint64_t fixedStepCounter_ = 0;
    int currentPhase_ = 1; // kUpdatePhase
    int resumeDepth_ = 0;
    std::vector<std::unique_ptr<InvokeCall>> invokes_;
    std::vector<Ref<Object>> destroyQueue_;
    struct DelayedDestroy {
        Ref<Object> object;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    Engine* previous_ = nullptr;
};

// Destroys OBJECT (a game object with its children, or one component) at the end of the
// frame, or DELAY seconds of game time later.
void Destroy(Object* object, float delay = 0);
// Destroys at once; for tools and tests, not for game code inside the frame loop.
void DestroyImmediate(Object* object);

} // namespace engine
