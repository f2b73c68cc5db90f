/*
 * Runs timed value changes. A tween is a shared Core with a clock, callbacks and two closures, one
 * reading the start value and one writing the eased result. The factory functions register each
 * Core with TweenSystem at once, so it runs even when the caller drops the handle; Tween and
 * Sequence handles only edit, query or stop that Core. On a step the system advances the clocks
 * and GoTo turns time into progress. A sequence holds its children and moves them through GoTo
 * itself, so the system passes over them and drops them from its list.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace tween_detail {

// One entry on a sequence's timeline. A null tween marks a callback entry. AT counts from the end
// of the sequence's own delay, and a child tween then waits out its own delay on top: at 1 with a
// child delay of 0.5, sequence time 2 puts the child 0.5 seconds into its run.
struct Child {
    float at = 0;
    std::shared_ptr<Core> tween;    // or
    std::function<void()> callback; // fired once when the sequence passes AT
    // Used for callback entries only; a child tween remembers its own completion.
    bool fired = false;
};

struct Core {
    Ref<Object> target;
    // Tells a tween that never had a target from one whose target is gone; both have an empty
    // reference.
    bool hasTarget = false;
    std::string id;
    float duration = 0;
    float delay = 0;
    Ease ease = kDefaultEase;
    // Negative means forever; SetLoops turns 0 into 1.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool paused = false;

    std::function<void()> capture;    // reads the start value
    std::function<void(float)> apply; // eased progress, 0..1 (beyond for overshooting curves)
    std::function<void()> onStart, onUpdate, onComplete, onKill;

    bool isSequence = false;
    std::vector<Child> children;
    // Where the last appended tween begins, which is where Join puts its tween. Intervals and
    // callbacks leave it alone.
    float lastAppendAt = 0;

    float time = 0;       // since creation, delay included
    bool stepped = false; // has had its first step
    bool started = false;
    bool completed = false;
    bool killed = false;
    // Set by Adopt and never cleared here; it hands the stepping over to the sequence and hides
    // the tween from the kill and count functions.
    bool inSequence = false;

    bool active() const { return !completed && !killed; }
    bool targetLost() const { return hasTarget && !target; }
    bool infinite() const { return loops < 0; }
    // The delay counts once, not once per play: delay 0.5, duration 2 and 3 loops give 6.5.
    float total() const {
        if (infinite()) return std::numeric_limits<float>::infinity();
        return delay + duration * float(std::max(1, loops));
    }

    // Runs a user callback and logs a std::exception instead of passing it on, so one failing
    // callback doesn't stop the step for the remaining tweens.
    static void Call(const std::function<void()>& fn, const char* what) {
        if (!fn) return;
        try {
            fn();
        } catch (const std::exception& e) {
            Debug::LogException(std::string("Tween ") + what + " failed: " + e.what());
        }
    }

    // Runs once per tween, so later loops reuse the same start value. The flag is set before the
    // calls so that a callback that comes back here does nothing, and the capture precedes onStart
    // so that changes made by onStart don't shift the start value.
    void Start() {
        if (started) return;
        started = true;
        if (capture) capture();
        Call(onStart, "start");
    }

    // The ends bypass the curve, so a tween lands exactly on its start or end value whatever the
    // ease returns there. The target check keeps the setter from touching a destroyed object; it
    // matters for sequence children, which TweenSystem::Step doesn't check.
    void ApplyProgress(float p) {
        if (!apply || targetLost()) return;
        apply(p >= 1 ? 1.0f : p <= 0 ? 0.0f : EaseValue(ease, p));
    }

    // Marks the tween inactive before calling back, so Kill or Complete from inside onComplete is
    // ignored and nothing is called twice. onKill follows onComplete here, so it reports every
    // kind of ending that goes through Finish or Kill.
    void Finish() {
        completed = true;
        Call(onComplete, "completion");
        Call(onKill, "kill");
    }

    // Moves to local time T (delay included), calling back as it passes points.
    void GoTo(float t) {
        if (!active()) return;
        // Still in the delay. This also turns away sequence children whose place hasn't come yet,
        // since their time is negative and delays are at least 0.
        if (t < delay) return;
        Start();
        // onStart may have killed or completed this tween.
        if (!active()) return;
        float run = t - delay;
        if (isSequence) {
            // Children are visited in the order they were added, not by time. The active check
            // runs before each one because a callback may stop the whole sequence.
            for (size_t i = 0; i < children.size() && active(); ++i) {
                Child& c = children[i];
                if (c.tween)
                    c.tween->GoTo(run - c.at);
                else if (!c.fired && run >= c.at) {
                    c.fired = true;
                    Call(c.callback, "callback");
                }
            }
            if (!active()) return;
            Call(onUpdate, "update");
            // Tested after the loop, so a callback placed exactly at the end still fires before
            // onComplete.
            if (!infinite() && run >= duration) Finish();
            return;
        }
        bool done = false;
        float p;
        // No length to divide by: the tween goes straight to its end value in its first step after
        // the delay.
        if (duration <= 0) {
            p = 1;
            done = true;
        } else {
            float plays = run / duration;
            if (!infinite() && plays >= float(loops)) {
                done = true;
                // An even number of yoyo plays ends on a backward one, so the value finishes where
                // it began; an odd number ends on the target value.
                bool backwards = loopType == LoopType::Yoyo && loops % 2 == 0;
                p = backwards ? 0.0f : 1.0f;
            } else {
                // The whole part counts finished plays and the fraction is the place in the
                // current one. With duration 2 and run 2.5, plays is 1.25: Restart gives 0.25, and
                // Yoyo, in its odd play, gives 0.75.
                float whole = std::floor(plays);
                p = plays - whole;
                if (loopType == LoopType::Yoyo && int(whole) % 2 == 1) p = 1 - p;
            }
        }
        ApplyProgress(p);
        Call(onUpdate, "update");
        if (done) Finish();
    }

    // With COMPLETE, onKill is reached through Finish, after onComplete; without it, the value
    // stays where it is and onComplete isn't called.
    void Kill(bool complete) {
        if (!active()) return;
        if (complete) {
            CompleteNow();
            return;
        }
        killed = true;
        Call(onKill, "kill");
    }

    void CompleteNow() {
        if (!active()) return;
        // An endless tween has no final time to go to: its total is infinity, which GoTo can't
        // turn into a fraction. It gets the end value of a forward play instead.
        if (infinite()) {
            Start();
            if (isSequence) {
                for (auto& c : children)
                    if (c.tween) c.tween->CompleteNow();
            } else {
                ApplyProgress(1);
            }
            Finish();
            return;
        }
        // Each child is completed directly, not moved to a time, so an endless child is finished
        // too. Callbacks that already fired aren't repeated.
        if (isSequence) {
            Start();
            for (auto& c : children) {
                if (c.tween)
                    c.tween->CompleteNow();
                else if (!c.fired) {
                    c.fired = true;
                    Call(c.callback, "callback");
                }
            }
            // A child or callback may have ended the sequence in the meantime, and Finish must not
            // call back again.
            if (active()) Finish();
            return;
        }
        // Takes the normal route through GoTo, so the start value is still read if needed and the
        // yoyo rule picks the final side.
        time = total();
        GoTo(time);
    }

    // With frames of 0.1 the tween sees times 0, 0.1, 0.2. Sequence children get GoTo rather than
    // Step, so their own unscaled flag has no effect on their progress.
    void Step(float dt, float unscaledDt) {
        if (!stepped) {
            stepped = true; // the first step starts it without advancing
        } else {
            time += unscaled ? unscaledDt : dt;
        }
        GoTo(time);
    }
};

} // namespace tween_detail

using tween_detail::Core;

// --- Tween -----------------------------------------------------------------------------------

Tween& Tween::SetDelay(float s) {
    // GoTo relies on a delay of at least 0 to hold back children with negative time.
    if (core_) core_->delay = std::max(0.0f, s);
    return *this;
}
Tween& Tween::SetEase(Ease e) {
    if (core_) core_->ease = e;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (core_) {
        core_->loops = loops == 0 ? 1 : loops;
        core_->loopType = type;
    }
    return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
    if (core_) core_->unscaled = unscaledTime;
    return *this;
}
// Null removes the link: the tween is then no longer stopped with an object, nor found by
// Tweens::Kill(target).
Tween& Tween::SetTarget(Object* target) {
    if (core_) {
        core_->target = target;
        core_->hasTarget = target != nullptr;
    }
    return *this;
}
Tween& Tween::SetId(std::string id) {
    if (core_) core_->id = std::move(id);
    return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
    if (core_) core_->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (core_) core_->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (core_) core_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
    if (core_) core_->onKill = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (core_) core_->Kill(complete);
}
void Tween::Complete() {
    if (core_) core_->CompleteNow();
}
void Tween::Pause() {
    if (core_) core_->paused = true;
}
void Tween::Play() {
    if (core_) core_->paused = false;
}
bool Tween::IsActive() const {
    return core_ && core_->active();
}
bool Tween::IsPlaying() const {
    return IsActive() && !core_->paused;
}
bool Tween::IsComplete() const {
    return core_ && core_->completed;
}
// Without loops this is the length of one play. With them the delay is taken off again, and an
// endless tween gives infinity.
float Tween::Duration(bool includeLoops) const {
    if (!core_) return 0;
    return includeLoops ? core_->total() - core_->delay : core_->duration;
}
float Tween::Delay() const {
    return core_ ? core_->delay : 0;
}
// Stays 0 during the delay, then keeps growing across loops instead of restarting with each play.
float Tween::Elapsed() const {
    return core_ ? std::max(0.0f, core_->time - core_->delay) : 0;
}
Object* Tween::target() const {
    return core_ ? core_->target.get() : nullptr;
}
const std::string& Tween::id() const {
    // An empty handle has no Core to refer to, so the returned reference needs a string that
    // outlives the call.
    static const std::string none;
    return core_ ? core_->id : none;
}

// --- Sequence --------------------------------------------------------------------------------

namespace {

// An endless child counts as length 0, otherwise the sequence's own duration would become infinite
// and nothing could follow it.
float ChildEnd(const Core& c) {
    return c.infinite() ? 0 : c.total();
}

// Takes over a tween and stretches the sequence to cover it: a sequence of length 1 given, at 0.5,
// a child with delay 0.2 and duration 1 grows to 1.7. The child's length is read only here, so its
// delay and loops must be set before it is added. Empty handles and the sequence itself are
// ignored.
void Adopt(Core& seq, float at, const std::shared_ptr<Core>& child) {
    if (!child || child.get() == &seq) return;
    if (child->inSequence) {
        Debug::LogError("Tween: a tween can belong to one sequence only");
        return;
    }
    child->inSequence = true;
    seq.children.push_back({at, child, {}, false});
    seq.duration = std::max(seq.duration, at + ChildEnd(*child));
}

} // namespace

Sequence& Sequence::Append(Tween t) {
    if (!core_) return *this;
    // Saved before Adopt lengthens the sequence, since Join needs the beginning of this tween, not
    // its end.
    core_->lastAppendAt = core_->duration;
    Adopt(*core_, core_->duration, t.core());
    return *this;
}
Sequence& Sequence::Join(Tween t) {
    if (core_) Adopt(*core_, core_->lastAppendAt, t.core());
    return *this;
}
Sequence& Sequence::Insert(float at, Tween t) {
    if (core_) Adopt(*core_, std::max(0.0f, at), t.core());
    return *this;
}
// Only moves the end, so the next Append starts later; as the last call it holds back completion.
Sequence& Sequence::AppendInterval(float seconds) {
    if (core_) core_->duration += std::max(0.0f, seconds);
    return *this;
}
// Fires at the current end without lengthening the sequence, so a tween appended next starts at
// the same time.
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (core_) core_->children.push_back({core_->duration, nullptr, std::move(fn), false});
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    if (core_) {
        core_->children.push_back({at, nullptr, std::move(fn), false});
        // Without this the sequence could finish before reaching the callback.
        core_->duration = std::max(core_->duration, at);
    }
    return *this;
}

// --- construction ----------------------------------------------------------------------------

namespace {

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, float t) {
    return a + (b - a) * t;
}
glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) {
    return a + (b - a) * t;
}
engine::Color Lerp(const engine::Color& a, const engine::Color& b, float t) {
    // Unclamped, so overshooting curves overshoot colours too.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Registers the tween at once, but nothing runs until the next system step, which leaves the
// caller time to chain its setters. A negative duration becomes 0.
std::shared_ptr<Core> NewCore(float duration, Object* target) {
    auto c = std::make_shared<Core>();
    c->duration = std::max(0.0f, duration);
    c->target = target;
    c->hasTarget = target != nullptr;
    TweenSystem::Current().Add(c);
    return c;
}

// The two closures share START through a pointer because each std::function keeps its own copy of
// what it captures. The end value is fixed now, the start value is read later. From 2 to 10, eased
// progress 0.5 sets 6, and an overshoot of 1.1 sets 10.8.
template <class T>
Tween MakeTo(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
             Object* target) {
    auto c = NewCore(duration, target);
    auto start = std::make_shared<T>();
    c->capture = [getter, start] { *start = getter(); };
    c->apply = [setter, start, end](float e) { setter(Lerp(*start, end, e)); };
    return Tween(c);
}

} // namespace

Tween Tweens::To(std::function<float()> g, std::function<void(float)> s, float end, float d,
                 Object* target) {
    return MakeTo<float>(std::move(g), std::move(s), end, d, target);
}
Tween Tweens::To(std::function<glm::vec2()> g, std::function<void(glm::vec2)> s, glm::vec2 end,
                 float d, Object* target) {
    return MakeTo<glm::vec2>(std::move(g), std::move(s), end, d, target);
}
Tween Tweens::To(std::function<glm::vec3()> g, std::function<void(glm::vec3)> s, glm::vec3 end,
                 float d, Object* target) {
    return MakeTo<glm::vec3>(std::move(g), std::move(s), end, d, target);
}
Tween Tweens::To(std::function<engine::Color()> g, std::function<void(engine::Color)> s,
                 engine::Color end, float d, Object* target) {
    return MakeTo<engine::Color>(std::move(g), std::move(s), end, d, target);
}

Tween Tweens::Move(Transform* t, glm::vec3 p, float d) {
    return MakeTo<glm::vec3>([t] { return t->position(); }, [t](glm::vec3 v) { t->SetPosition(v); },
                             p, d, t);
}
Tween Tweens::LocalMove(Transform* t, glm::vec3 p, float d) {
    return MakeTo<glm::vec3>([t] { return t->localPosition(); },
                             [t](glm::vec3 v) { t->SetLocalPosition(v); }, p, d, t);
}
Tween Tweens::Scale(Transform* t, glm::vec3 s, float d) {
    return MakeTo<glm::vec3>([t] { return t->localScale(); },
                             [t](glm::vec3 v) { t->SetLocalScale(v); }, s, d, t);
}
Tween Tweens::Scale(Transform* t, float s, float d) {
    return Scale(t, glm::vec3(s), d);
}

namespace {
// Reads and writes the same space, world or local, as chosen by LOCAL. Slerp turns at an even rate
// along the shorter arc, where blending Euler angles could take a detour.
Tween Turn(Transform* t, glm::quat goal, float d, bool local) {
    auto c = NewCore(d, t);
    auto start = std::make_shared<glm::quat>();
    c->capture = [t, start, local] { *start = local ? t->localRotation() : t->rotation(); };
    c->apply = [t, start, goal, local](float e) {
        glm::quat q = glm::slerp(*start, goal, e);
        if (local)
            t->SetLocalRotation(q);
        else
            t->SetRotation(q);
    };
    return Tween(c);
}
} // namespace

Tween Tweens::Rotate(Transform* t, glm::vec3 euler, float d) {
    return Turn(t, glm::quat(glm::radians(euler)), d, false);
}
Tween Tweens::LocalRotate(Transform* t, glm::vec3 euler, float d) {
    return Turn(t, glm::quat(glm::radians(euler)), d, true);
}

// The goal is worked out again on each step from both current positions, while the start rotation
// is kept, so the last step faces where the target is then.
Tween Tweens::LookAt(Transform* t, Transform* target, float d, glm::vec3 up) {
    auto c = NewCore(d, t);
    auto start = std::make_shared<glm::quat>();
    Ref<Transform> follow(target);
    c->capture = [t, start] { *start = t->rotation(); };
    c->apply = [t, start, follow, up](float e) {
        // The followed transform isn't the tween's target: when it is destroyed the turning stops,
        // but the tween runs on and still completes.
        if (!follow) return;
        glm::vec3 dir = follow->position() - t->position();
        // Too close to have a direction; normalizing would divide by almost zero, so the rotation
        // is left alone for this step.
        if (glm::length(dir) < 1e-6f) return;
        dir = glm::normalize(dir);
        // An up vector nearly parallel to the view direction can't fix the roll, so the Z axis
        // stands in. With the default up this happens when looking almost straight up or down.
        glm::vec3 u =
            std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f ? glm::vec3(0, 0, 1) : up;
        t->SetRotation(glm::slerp(*start, glm::quatLookAtLH(dir, u), e));
    };
    return Tween(c);
}

// Unlike the version that follows a transform, this sets its goal once, when the tween starts;
// moving the object afterwards doesn't correct the aim.
Tween Tweens::LookAt(Transform* t, glm::vec3 point, float d, glm::vec3 up) {
    auto c = NewCore(d, t);
    auto start = std::make_shared<glm::quat>();
    auto goal = std::make_shared<glm::quat>();
    c->capture = [t, start, goal, point, up] {
        *start = t->rotation();
        *goal = *start;
        glm::vec3 dir = point - t->position();
        if (glm::length(dir) < 1e-6f) return;
        dir = glm::normalize(dir);
        glm::vec3 u =
            std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f ? glm::vec3(0, 0, 1) : up;
        *goal = glm::quatLookAtLH(dir, u);
    };
    c->apply = [t, start, goal](float e) { t->SetRotation(glm::slerp(*start, *goal, e)); };
    return Tween(c);
}

Tween Tweens::Fade(CanvasGroup* g, float alpha, float d) {
    return MakeTo<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha, d, g);
}

Tween Tweens::Fade(Graphic* g, float alpha, float d) {
    return MakeTo<float>([g] { return g->color().a; },
                         [g](float a) {
                             // The colour is read anew each step and only its alpha replaced, so a
                             // change to the other channels during the fade survives.
                             engine::Color c = g->color();
                             c.a = a;
                             g->SetColor(c);
                         },
                         alpha, d, g);
}

Tween Tweens::Color(Graphic* g, engine::Color color, float d) {
    return MakeTo<engine::Color>([g] { return g->color(); },
                                 [g](engine::Color c) { g->SetColor(c); }, color, d, g);
}

Tween Tweens::AnchorPos(RectTransform* rt, glm::vec2 p, float d) {
    return MakeTo<glm::vec2>([rt] { return rt->anchoredPosition(); },
                             [rt](glm::vec2 v) { rt->SetAnchoredPosition(v); }, p, d, rt);
}
Tween Tweens::AnchorPos3D(RectTransform* rt, glm::vec3 p, float d) {
    return MakeTo<glm::vec3>([rt] { return rt->anchoredPosition3D(); },
                             [rt](glm::vec3 v) { rt->SetAnchoredPosition3D(v); }, p, d, rt);
}
Tween Tweens::SizeDelta(RectTransform* rt, glm::vec2 s, float d) {
    return MakeTo<glm::vec2>([rt] { return rt->sizeDelta(); },
                             [rt](glm::vec2 v) { rt->SetSizeDelta(v); }, s, d, rt);
}

// Starts with length 0 and grows as entries are added; left empty, it completes in its first step.
// It has no target, so Tweens::Kill(target) finds it only after SetTarget.
Sequence Tweens::NewSequence() {
    auto c = NewCore(0, nullptr);
    c->isSequence = true;
    c->ease = Ease::Linear;
    return Sequence(c);
}

// An empty tween of duration 0 that finishes as soon as its delay is over. FN sits in the
// onComplete slot: calling OnComplete on the result replaces it, killing the tween drops it, and
// completing it runs FN at once.
Tween Tweens::DelayedCall(float seconds, std::function<void()> fn) {
    auto c = NewCore(0, nullptr);
    c->delay = std::max(0.0f, seconds);
    c->onComplete = std::move(fn);
    return Tween(c);
}

namespace {
bool Matches(const Core& c, Object* target) {
    if (!c.hasTarget || !target) return false;
    Object* t = c.target.get();
    if (t == target) return true;
    // A game object stands for its components.
    auto* go = dynamic_cast<GameObject*>(target);
    // A destroyed target gives null here and so doesn't match.
    auto* comp = dynamic_cast<Component*>(t);
    return go && comp && comp->gameObject() == go;
}

// Works on a copy of the list because callbacks run by Kill may create tweens and so change the
// original. Activity is tested on reaching each entry, so one already stopped by an earlier
// callback isn't counted. Sequence children are left to their sequence.
template <class Pred> int KillWhere(Pred pred, bool complete) {
    auto list = TweenSystem::Current().tweens();
    int n = 0;
    for (auto& c : list)
        if (c->active() && !c->inSequence && pred(*c)) {
            c->Kill(complete);
            ++n;
        }
    return n;
}
} // namespace

int Tweens::Kill(Object* target, bool complete) {
    return KillWhere([&](const Core& c) { return Matches(c, target); }, complete);
}
int Tweens::KillById(const std::string& id, bool complete) {
    // An empty id matches nothing; otherwise it would stop every tween that was never given one.
    return KillWhere([&](const Core& c) { return !id.empty() && c.id == id; }, complete);
}
int Tweens::KillAll(bool complete) {
    return KillWhere([](const Core&) { return true; }, complete);
}
int Tweens::Complete(Object* target) {
    return KillWhere([&](const Core& c) { return Matches(c, target); }, true);
}
// Paused and still delayed tweens count too. No callbacks run here, so the list can be read
// without a copy.
bool Tweens::IsTweening(Object* target) {
    for (auto& c : TweenSystem::Current().tweens())
        if (c->active() && !c->inSequence && Matches(*c, target)) return true;
    return false;
}
int Tweens::ActiveCount() {
    int n = 0;
    for (auto& c : TweenSystem::Current().tweens())
        if (c->active() && !c->inSequence) ++n;
    return n;
}

// --- TweenSystem -----------------------------------------------------------------------------

TweenSystem& TweenSystem::Current() {
    return Engine::Current().EnsureSystem<TweenSystem>();
}

void TweenSystem::Add(std::shared_ptr<Core> core) {
    tweens_.push_back(std::move(core));
}

void TweenSystem::OnUpdate() {
    Step(Time::deltaTime(), Time::unscaledDeltaTime());
}

void TweenSystem::Step(float dt, float unscaledDt) {
    // Tweens made during the step wait for the next one.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // Callbacks may add tweens and make the vector reallocate, so the loop goes by index and
        // holds its own reference to the Core.
        std::shared_ptr<Core> c = tweens_[i];
        if (!c->active() || c->inSequence || c->paused) continue;
        if (c->targetLost()) {
            // Set directly, since Kill would call onKill.
            c->killed = true;
            continue;
        }
        c->Step(dt, unscaledDt);
    }
    // Removal waits until the loop is over so that indices stay valid. Adopted tweens leave as
    // well; their sequence keeps them alive.
    std::erase_if(tweens_,
                  [](const std::shared_ptr<Core>& c) { return !c->active() || c->inSequence; });
}

} // namespace engine
