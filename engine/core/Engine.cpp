/*
 * Runs the frame loop and owns what it drives: scenes, systems, behaviours, routines, delayed
 * calls and pending destruction. Tick advances time, catches up on fixed steps, runs the update,
 * render and end-of-frame stages, and only then destroys objects and loads scenes. Callbacks may
 * change these lists while they are being walked, so passes go by index, entries are marked dead
 * (null, finished or cancelled), and the erasing waits until a pass is over. Times and frame
 * numbers used by waits and delays come from the shared time state.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManagerState.h"

namespace engine {

namespace {
// Engines can nest: the constructor saves the engine found here and the destructor puts it back,
// so they must be destroyed in the reverse order of creation.
Engine* currentEngine = nullptr;

enum class Wait { NextFrame, EndOfFrame, FixedUpdate, Seconds, Realtime, Until, While, Async };
// The numbers matter: StepCoroutine compares the current phase with the end-of-frame one using >=.
enum Phase { kFixedPhase = 0, kUpdatePhase = 1, kEndOfFramePhase = 2 };
} // namespace

// Held by unique_ptr, so its address stays the same when the list grows while a routine is running
// and starting others.
struct CoroutineState {
    uint64_t id = 0;
    Ref<Behaviour> owner;
    // The last entry is the one running; those below are parents waiting for it to finish. An
    // empty stack means the whole routine is done.
    std::vector<std::shared_ptr<Routine>> stack;
    Wait wait = Wait::NextFrame;
    int eligibleFrame = 0;       // first frame (of the wait's phase) it may resume in
    uint64_t eligibleFixed = 0;  // first fixed step it may resume after
    // Compared with scaled game time for Seconds, but with the clock itself for Realtime.
    double until = 0;
    std::function<bool()> predicate;
    AsyncOperationPtr operation;
    bool finished = false;
};

struct InvokeCall {
    Ref<Behaviour> owner;
    std::function<void()> fn;
    double due = 0;
    // Above zero the call repeats at this interval; otherwise it runs once.
    float rate = 0;
    std::string key;
    bool cancelled = false;
};

namespace {

// Calls CALL on every system in order. A hook may add a system (a callback that makes the
// first physics object, a poll that makes the input system): one sorted after the running
// system still runs in this pass, one sorted before it waits for the next, and the running
// one, shifted by the insertion, is not called twice.
template <class F>
void EachSystem(const std::vector<std::unique_ptr<EngineSystem>>& systems, F&& call) {
    for (size_t i = 0; i < systems.size(); ++i) {
        EngineSystem* running = systems[i].get();
        call(*running);
        // Example: in [A, B], A adds X sorted before it, giving [X, A, B]. Slot 0 no longer holds
        // A, so the search moves i to 1 and the loop goes on with B; X waits for the next pass.
        if (systems[i].get() == running) continue;
        for (size_t j = 0; j < systems.size(); ++j)
            if (systems[j].get() == running) i = j;
    }
}
} // namespace

Engine::Engine(Clock* clock) : clock_(clock) {
    if (!clock_) {
        ownedClock_ = std::make_unique<RealClock>();
        clock_ = ownedClock_.get();
    }
    previous_ = currentEngine;
    currentEngine = this;
    Clock::SetCurrent(clock_);
    MainThread::MarkCurrentAsMain();
    activeScene_ = std::make_unique<Scene>("Untitled");
    persistentScene_ = std::make_unique<Scene>("DontDestroyOnLoad", true);
    sceneManager_ = std::make_unique<SceneManagerState>();
    time_.startNow = clock_->Now();
    time_.lastNow = time_.startNow; // the first frame measures from here
}

Engine::~Engine() {
    // Scenes go first, while routines, invokes, systems and the current-engine pointer still
    // exist, because teardown callbacks may use them. Systems are then dropped from last to first.
    DestroyAllScenes();
    coroutines_.clear();
    invokes_.clear();
    while (!systems_.empty()) systems_.pop_back();
    sceneManager_.reset();
    activeScene_.reset();
    persistentScene_.reset();
    currentEngine = previous_;
    Clock::SetCurrent(previous_ ? &previous_->clock() : nullptr);
}

Engine& Engine::Current() {
    // Code that may run without an engine must use CurrentOrNull instead; this one aborts.
    if (!currentEngine) {
        Debug::LogError("No engine is running");
        std::abort();
    }
    return *currentEngine;
}

Engine* Engine::CurrentOrNull() { return currentEngine; }

std::vector<Scene*> Engine::loadedScenes() const {
    return {activeScene_.get(), persistentScene_.get()};
}

EngineSystem* Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
    EngineSystem* raw = system.get();
    // upper_bound places a system after those of equal order, so ties run in the order they were
    // added.
    auto pos = std::upper_bound(systems_.begin(), systems_.end(), raw->order(),
                                [](int o, const auto& s) { return o < s->order(); });
    systems_.insert(pos, std::move(system));
    return raw;
}

void Engine::RequestQuit(int code) {
    quitRequested_ = true;
    exitCode_ = code;
}

// --- frame loop ----------------------------------------------------------------------------

void Engine::Tick() {
    AdvanceTime();
    EachSystem(systems_, [](EngineSystem& s) { s.OnFrameStart(); });
    MainThread::Drain();

    RunFixedSteps();

    // Comes before Update so that a behaviour enabled since the last pass gets its Start first.
    RunStarts();
    CallStarted(&Behaviour::Update, "Update");
    ResumeCoroutines(kUpdatePhase);
    RunInvokes();
    EachSystem(systems_, [](EngineSystem& s) { s.OnUpdate(); });

    CallStarted(&Behaviour::LateUpdate, "LateUpdate");
    EachSystem(systems_, [](EngineSystem& s) { s.OnLateUpdate(); });

    EachSystem(systems_, [](EngineSystem& s) { s.OnRender(); });

    ResumeCoroutines(kEndOfFramePhase);
    EachSystem(systems_, [](EngineSystem& s) { s.OnEndOfFrame(); });

    // Runs once before the loads, so objects destroyed this frame are gone by then, and once
    // after, for objects queued while loading.
    ProcessDestroyQueue();
    sceneManager_->ProcessLoads(*this);
    ProcessDestroyQueue();
    CompactActive();
}

// Example with a cap of 0.1 and a time scale of 0.5: a frame that took 0.4 s gives an unscaled
// delta of 0.1 and a delta of 0.05. Both running times use the capped value, so they fall behind
// the real clock after a hitch.
void Engine::AdvanceTime() {
    double now = clock_->Now();
    // A clock that steps backwards counts as no time passed, which keeps game time from running in
    // reverse.
    double real = std::max(0.0, now - time_.lastNow);
    time_.lastNow = now;
    float capped = float(std::min<double>(real, time_.maximumDeltaTime));
    time_.unscaledDeltaTime = capped;
    time_.deltaTime = capped * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += capped;
    time_.frameCount++;
}

// Steps until fixed time has caught up with game time. With a step of 0.02, fixed time 0.10 and
// game time 0.15, it runs steps to 0.12 and 0.14; the remaining 0.01 carries over to the next
// frame.
void Engine::RunFixedSteps() {
    // Small tolerance so that 0.02 steps land on frame boundaries despite rounding.
    while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + 1e-9) {
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = true;
        // Raised before any callback of the step, so a routine that begins waiting for a fixed
        // update during step 6 becomes eligible at step 7, not later in step 6.
        ++fixedStepCounter_;
        RunStarts();
        CallStarted(&Behaviour::FixedUpdate, "FixedUpdate");
        float dt = time_.fixedDeltaTime;
        EachSystem(systems_, [dt](EngineSystem& s) { s.OnFixedStep(dt); });
        EachSystem(systems_, [](EngineSystem& s) { s.OnAfterFixedStep(); });
        ResumeCoroutines(kFixedPhase);
        time_.inFixedStep = false;
    }
}

void Engine::RunStarts() {
    // Start may enable more behaviours; they join the queue and start in this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i].get();
        if (!b) continue;
        // Cleared before the checks below, so a behaviour skipped because it is disabled can be
        // queued again when it is next enabled.
        b->inStartList_ = false;
        if (b->started_ || !b->isActiveAndEnabled() || !b->enableCalled_) continue;
        // Set before the call, so a Start that throws is not repeated and the behaviour still gets
        // its updates.
        b->started_ = true;
        try {
            b->Start();
        } catch (const std::exception& e) {
            Debug::LogException("Start of " + b->gameObject()->name + ": " + e.what());
        } catch (...) {
            Debug::LogException("Start of " + b->gameObject()->name + ": unknown exception");
        }
    }
    startQueue_.clear();
}

void Engine::CallStarted(void (Behaviour::*call)(), const char* what) {
    // Behaviours enabled during the pass wait for their Start, so the count is fixed here.
    size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = active_[i];
        // Slots are null for behaviours unregistered since the last compaction, possibly earlier
        // in this same pass.
        if (!b || !b->started_) continue;
        try {
            (b->*call)();
        } catch (const std::exception& e) {
            Debug::LogException(std::string(what) + " of " + b->gameObject()->name + ": " + e.what());
        } catch (...) {
            Debug::LogException(std::string(what) + " of " + b->gameObject()->name +
                                ": unknown exception");
        }
    }
}

void Engine::RegisterActive(Behaviour* b) {
    if (b->activeIndex_ >= 0) return;
    // activeIndex_ is the behaviour's slot in active_, or negative when it has none; that makes
    // removal possible without a search.
    b->activeIndex_ = int32_t(active_.size());
    active_.push_back(b);
}

void Engine::UnregisterActive(Behaviour* b) {
    if (b->activeIndex_ < 0) return;
    // The slot is emptied rather than erased, since erasing would shift the entries under a
    // CallStarted that is walking the list.
    active_[b->activeIndex_] = nullptr;
    b->activeIndex_ = -1;
    activeDirty_ = true;
}

// Closes the gaps and keeps the call order: [A, null, C] becomes [A, C], and C's index goes from 2
// to 1. Must not run during a pass over active_.
void Engine::CompactActive() {
    if (!activeDirty_) return;
    size_t w = 0;
    for (size_t r = 0; r < active_.size(); ++r) {
        if (!active_[r]) continue;
        active_[w] = active_[r];
        active_[w]->activeIndex_ = int32_t(w);
        ++w;
    }
    active_.resize(w);
    activeDirty_ = false;
}

size_t Engine::activeBehaviourCount() const {
    return size_t(std::count_if(active_.begin(), active_.end(), [](auto* b) { return b; }));
}

void Engine::QueueStart(Behaviour* b) {
    if (b->inStartList_) return;
    b->inStartList_ = true;
    startQueue_.push_back(b);
}

// --- routines ------------------------------------------------------------------------------

uint64_t Engine::StartCoroutine(Behaviour* owner, Routine routine) {
    // Returns 0 when nothing was started: for an invalid routine, or an owner whose object is
    // inactive.
    if (!routine.Valid()) return 0;
    if (owner && owner->gameObject() && !owner->gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" +
                        owner->gameObject()->name + "' is inactive!");
        return 0;
    }
    auto state = std::make_unique<CoroutineState>();
    state->id = nextCoroutineId_++;
    state->owner = owner;
    state->stack.push_back(std::make_shared<Routine>(std::move(routine)));
    CoroutineState* raw = state.get();
    coroutines_.push_back(std::move(state));
    // The routine runs up to its first wait inside this call. The raised depth keeps a
    // ResumeCoroutines reached from it from erasing the state still in use here.
    ++resumeDepth_;
    StepCoroutine(*raw);
    --resumeDepth_;
    return raw->finished ? raw->id : raw->id;
}

// Only marks the routine, because it may be stopping itself; StepCoroutine sees the mark when the
// routine next yields, and ResumeCoroutines erases it.
void Engine::StopCoroutine(Behaviour* owner, uint64_t id) {
    for (auto& c : coroutines_)
        if (c->id == id && c->owner.get() == owner) c->finished = true;
}

void Engine::StopCoroutines(Behaviour* owner) {
    for (auto& c : coroutines_)
        if (c->owner.get() == owner) c->finished = true;
}

size_t Engine::runningCoroutineCount() const {
    return size_t(std::count_if(coroutines_.begin(), coroutines_.end(),
                                [](auto& c) { return !c->finished; }));
}

// Runs the routine until it has to wait or ends. It loops because entering a nested routine, or
// returning from one, continues at once without costing a frame. An exception ends the whole
// stack, parents included.
void Engine::StepCoroutine(CoroutineState& c) {
    for (;;) {
        if (c.finished) return;
        if (c.stack.empty()) {
            c.finished = true;
            return;
        }
        std::shared_ptr<Routine> top = c.stack.back(); // kept alive while it runs
        bool more = false;
        try {
            more = top->MoveNext();
        } catch (const std::exception& e) {
            Debug::LogException(std::string("Routine failed: ") + e.what());
            c.finished = true;
            return;
        } catch (...) {
            Debug::LogException("Routine failed");
            c.finished = true;
            return;
        }
        // The code that just ran may have stopped this routine or destroyed its owner, so what it
        // yielded is ignored then.
        if (c.finished || !c.owner) {
            c.finished = true;
            return;
        }
        if (!more) {
            c.stack.pop_back(); // the parent resumes at once
            continue;
        }
        Yield& y = top->Current();
        int frame = time_.frameCount;
        c.predicate = nullptr;
        c.operation = nullptr;
        if (auto* nested = std::get_if<Nested>(&y)) {
            if (nested->routine) c.stack.push_back(nested->routine);
            continue;
        }
        // The earliest resume is the next frame even if the condition already holds: Seconds of 0
        // yielded in frame 7 resumes in frame 8.
        c.eligibleFrame = frame + 1;
        if (std::holds_alternative<std::monostate>(y)) {
            c.wait = Wait::NextFrame;
        } else if (std::holds_alternative<EndOfFrame>(y)) {
            c.wait = Wait::EndOfFrame;
            // Yielded during the update phase of frame 7, this resumes at the end of frame 7;
            // yielded in the end-of-frame phase itself, it waits for frame 8, so a loop of such
            // waits runs once per frame.
            c.eligibleFrame = currentPhase_ >= kEndOfFramePhase ? frame + 1 : frame;
        } else if (std::holds_alternative<WaitForFixedUpdate>(y)) {
            c.wait = Wait::FixedUpdate;
            c.eligibleFixed = fixedStepCounter_ + 1;
        } else if (auto* s = std::get_if<Seconds>(&y)) {
            c.wait = Wait::Seconds;
            c.until = time_.time + s->seconds;
        } else if (auto* r = std::get_if<SecondsRealtime>(&y)) {
            c.wait = Wait::Realtime;
            c.until = clock_->Now() + r->seconds;
        } else if (auto* u = std::get_if<Until>(&y)) {
            c.wait = Wait::Until;
            c.predicate = u->done;
        } else if (auto* w = std::get_if<While>(&y)) {
            c.wait = Wait::While;
            c.predicate = w->keepWaiting;
        } else if (auto* op = std::get_if<AsyncOperationPtr>(&y)) {
            c.wait = Wait::Async;
            c.operation = *op;
        }
        return;
    }
}

void Engine::ResumeCoroutines(int phase) {
    int saved = currentPhase_;
    currentPhase_ = phase;
    ++resumeDepth_;
    int frame = time_.frameCount;
    // Routines started during this pass have already run to their first wait, so they are left for
    // a later pass.
    size_t n = coroutines_.size();
    for (size_t i = 0; i < n; ++i) {
        CoroutineState* c = coroutines_[i].get();
        if (c->finished) continue;
        if (!c->owner) {
            c->finished = true;
            continue;
        }
        bool ready = false;
        // A wait condition is the routine's own code: when it throws, the routine ends.
        try {
            switch (c->wait) {
            case Wait::FixedUpdate:
                ready = phase == kFixedPhase && fixedStepCounter_ >= c->eligibleFixed;
                break;
            case Wait::EndOfFrame:
                ready = phase == kEndOfFramePhase && frame >= c->eligibleFrame;
                break;
            default:
                // All remaining waits resume in the update phase only, and a predicate is not
                // called before the eligible frame.
                if (phase != kUpdatePhase || frame < c->eligibleFrame) break;
                switch (c->wait) {
                case Wait::NextFrame: ready = true; break;
                // The tolerance absorbs rounding in summed frame times, which could otherwise cost
                // one more frame.
                case Wait::Seconds: ready = time_.time >= c->until - 1e-6; break;
                case Wait::Realtime: ready = clock_->Now() >= c->until - 1e-6; break;
                case Wait::Until: ready = !c->predicate || c->predicate(); break;
                case Wait::While: ready = !c->predicate || !c->predicate(); break;
                case Wait::Async: ready = !c->operation || c->operation->isDone(); break;
                default: break;
                }
            }
        } catch (const std::exception& e) {
            Debug::LogException(std::string("Routine failed: ") + e.what());
            c->finished = true;
        } catch (...) {
            Debug::LogException("Routine failed");
            c->finished = true;
        }
        if (ready && !c->finished) StepCoroutine(*c);
    }
    --resumeDepth_;
    currentPhase_ = saved;
    // Only the outermost pass may erase; an inner one would free states and shift indexes that an
    // outer loop still uses.
    if (resumeDepth_ == 0) {
        std::erase_if(coroutines_, [](const auto& c) { return c->finished; });
    }
}

// --- Invoke ----------------------------------------------------------------------------------

void Engine::AddInvoke(Behaviour* owner, std::function<void()> fn, float delay, float rate,
                       std::string key) {
    auto call = std::make_unique<InvokeCall>();
    call->owner = owner;
    call->fn = std::move(fn);
    // Due in scaled game time, so a time scale of 0 holds it back. A negative delay counts as
    // zero.
    call->due = time_.time + std::max(0.0f, delay);
    call->rate = rate;
    call->key = std::move(key);
    invokes_.push_back(std::move(call));
}

void Engine::CancelInvoke(Behaviour* owner, const std::string& key) {
    // An empty key matches all calls of the owner. They are only marked, as this may be called
    // from inside RunInvokes, which erases them at its end.
    for (auto& c : invokes_)
        if (c->owner.get() == owner && (key.empty() || c->key == key)) c->cancelled = true;
}

bool Engine::IsInvoking(const Behaviour* owner, const std::string& key) const {
    for (auto& c : invokes_)
        if (!c->cancelled && c->owner.get() == owner && (key.empty() || c->key == key)) return true;
    return false;
}

void Engine::RunInvokes() {
    // Calls added by a running call lie beyond this count and wait for the next frame, even with
    // no delay.
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeCall* c = invokes_[i].get();
        if (c->cancelled) continue;
        if (!c->owner) {
            c->cancelled = true;
            continue;
        }
        if (time_.time + 1e-7 < c->due) continue;
        // The next due time follows from the last due time, not from now: due at 1.0 with rate 0.5
        // and run at 1.02, it is next due at 1.5. A call fires at most once per frame, so a late
        // one catches up over several frames. Set before the call so that the call can still
        // cancel itself.
        if (c->rate > 0) c->due += c->rate;
        else c->cancelled = true;
        auto fn = c->fn; // the call may cancel or add invokes
        try {
            fn();
        } catch (const std::exception& e) {
            Debug::LogException(std::string("Invoke failed: ") + e.what());
        } catch (...) {
            Debug::LogException("Invoke failed: unknown exception");
        }
    }
    std::erase_if(invokes_, [](const auto& c) { return c->cancelled; });
}

// --- destruction -----------------------------------------------------------------------------

void Engine::QueueDestroy(Object* object, float delay) {
    if (!object) return;
    // The delayed list holds a reference, so an object destroyed earlier by other means simply
    // drops out of it.
    if (delay > 0) {
        delayedDestroys_.push_back({Ref<Object>(object), time_.time + delay});
        return;
    }
    // The flag keeps an object that is destroyed twice from entering the queue twice.
    if (object->destroyPending_) return;
    object->destroyPending_ = true;
    destroyQueue_.push_back(object);
}

void Engine::ProcessDestroyQueue() {
    for (auto& d : delayedDestroys_) {
        if (d.object && time_.time + 1e-7 >= d.due) {
            // With no delay this adds to destroyQueue_, not to the list being walked here, and the
            // loop below handles it in the same pass.
            QueueDestroy(d.object.get(), 0);
            d.object = nullptr;
        }
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });
    // OnDestroy may destroy more; those go in this same pass.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* obj = destroyQueue_[i].get();
        // The reference is null when the object already went, for example as a child of one
        // destroyed before it.
        if (obj) DestroyNow(obj);
    }
    destroyQueue_.clear();
}

// Tears the object down while it is still linked into its scene, then frees it by removing the
// owning pointer from its parent, scene or component list.
void Engine::DestroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // Teardown runs callbacks that may destroy this same object; the reference shows whether
        // it is still there to be freed.
        Ref<GameObject> keep(go);
        if (go->scene()) Lifecycle::Teardown(go);
        if (!keep) return;
        std::vector<std::unique_ptr<GameObject>>* list = nullptr;
        if (go->parent_) list = &go->parent_->children_;
        else if (go->scene_) list = &go->scene_->roots_;
        if (!list) return;
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->get() == go) {
                // Ownership leaves the list before the object dies, so destructors do not run in
                // the middle of the erase.
                auto holder = std::move(*it);
                list->erase(it);
                holder.reset();
                return;
            }
        return;
    }
    if (auto* c = dynamic_cast<Component*>(object)) {
        GameObject* go = c->gameObject();
        if (!go) return;
        if (c == go->transform()) {
            Debug::LogError("Destroying the transform of " + go->name +
                            " is not allowed; destroy the object instead");
            // The transform stays alive, so its pending mark is taken back; otherwise QueueDestroy
            // would ignore it from then on.
            c->destroyPending_ = false;
            return;
        }
        Ref<Component> keep(c);
        if (go->scene()) Lifecycle::TeardownComponent(c);
        if (!keep) return;
        auto& comps = go->components_;
        for (auto it = comps.begin(); it != comps.end(); ++it)
            if (it->get() == c) {
                auto holder = std::move(*it);
                comps.erase(it);
                return;
            }
    }
}

void Engine::SwapActiveScene(std::unique_ptr<Scene> scene) {
    // Tear the old scene down first so OnDestroy sees the old world, then drop it.
    for (auto& root : activeScene_->roots_) root->destroyPending_ = true;
    // All roots were marked pending above, so an OnDestroy that destroys another old root queues
    // nothing. The walk is by index because callbacks may add roots.
    for (size_t i = 0; i < activeScene_->roots_.size(); ++i)
        Lifecycle::Teardown(activeScene_->roots_[i].get());
    auto old = std::move(activeScene_);
    // The new scene is in place before the old one is freed, so destructors of old objects already
    // find the new scene active.
    activeScene_ = std::move(scene);
    old.reset();
}

void Engine::DestroyAllScenes() {
    for (Scene* s : {activeScene_.get(), persistentScene_.get()}) {
        if (!s) continue;
        // Each scene's roots are all torn down before any is freed, so callbacks can still reach
        // the other roots.
        for (size_t i = 0; i < s->roots_.size(); ++i) Lifecycle::Teardown(s->roots_[i].get());
        s->roots_.clear();
    }
}

void Destroy(Object* object, float delay) {
    // Without a running engine this does nothing.
    if (auto* e = Engine::CurrentOrNull()) e->QueueDestroy(object, delay);
}

void DestroyImmediate(Object* object) {
    if (!object) return;
    // Skips the queue: teardown and freeing happen before this returns, so the caller must not use
    // the pointer afterwards.
    if (auto* e = Engine::CurrentOrNull()) e->DestroyNow(object);
}

} // namespace engine
