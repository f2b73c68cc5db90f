#pragma once
// Tweens: a value moved from where it is to a target over time along an easing curve.
//
//   Tweens::Scale(panel, 1.0f, 0.3f).SetEase(Ease::OutBack).SetDelay(0.1f).OnComplete(done);
//   Tweens::Kill(panel);                       // stop every tween of the panel
//   Sequence s = Tweens::NewSequence();
//   s.Append(Tweens::LocalMove(a, {0, 1, 0}, 0.2f)).Join(Tweens::Fade(group, 1, 0.2f));
//
// Tweens run on scaled game time (SetUpdate(true): real time) in the tween step of the frame
// loop, after Update. A tween starts in the first tween step after it was made: it reads its
// start value then, and a tween of duration 0 lands on its end value in that step. The start
// value is read after the delay, so chained moves start where the previous one ended. A tween
// whose target is destroyed stops without calling back.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;
class Transform;

enum class LoopType { Restart = 0, Yoyo = 1 };

namespace tween_detail {
struct Core;
}

// A handle to a tween; copies refer to the same tween. An empty or finished handle ignores
// every call.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<tween_detail::Core> core) : core_(std::move(core)) {}

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // LOOPS plays (-1: forever); Yoyo runs every other play backwards.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetUpdate(bool unscaledTime);
    // The object Tweens::Kill(target) finds it by (the animated object by default).
    Tween& SetTarget(Object* target);
    Tween& SetId(std::string id);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);

    // Stops it; with COMPLETE it first jumps to the end and calls OnComplete.
    void Kill(bool complete = false);
    // Jumps to the end, calls OnComplete and stops.
    void Complete();
    void Pause();
    void Play();

    bool IsActive() const;  // neither finished nor killed
    bool IsPlaying() const; // active and not paused
    bool IsComplete() const;
    float Duration(bool includeLoops = true) const;
    float Delay() const;
    float Elapsed() const; // seconds since it started, after the delay
    Object* target() const;
    const std::string& id() const;
    explicit operator bool() const { return IsActive(); }
    const std::shared_ptr<tween_detail::Core>& core() const { return core_; }

protected:
    std::shared_ptr<tween_detail::Core> core_;
};

// Tweens laid out on one timeline. A tween added to a sequence is driven by it alone.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<tween_detail::Core> core) : Tween(std::move(core)) {}

    // After everything so far.
    Sequence& Append(Tween t);
    // Together with the last appended tween.
    Sequence& Join(Tween t);
    // At AT seconds from the sequence's start.
    Sequence& Insert(float at, Tween t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float at, std::function<void()> fn);
};

class Tweens {
public:
    // Any value: GETTER is read at the start, SETTER receives each step's value.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
                    float duration, Object* target = nullptr);
    static Tween To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                    glm::vec2 end, float duration, Object* target = nullptr);
    static Tween To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                    glm::vec3 end, float duration, Object* target = nullptr);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                    float duration, Object* target = nullptr);

    // Transforms (the target is the transform).
    static Tween Move(Transform* t, glm::vec3 worldPosition, float duration);
    static Tween LocalMove(Transform* t, glm::vec3 localPosition, float duration);
    static Tween Scale(Transform* t, glm::vec3 localScale, float duration);
    static Tween Scale(Transform* t, float localScale, float duration);
    // Turns to world Euler angles (degrees) the short way.
    static Tween Rotate(Transform* t, glm::vec3 eulerDegrees, float duration);
    static Tween LocalRotate(Transform* t, glm::vec3 eulerDegrees, float duration);
    // Turns to face TARGET, following it while it moves.
    static Tween LookAt(Transform* t, Transform* target, float duration, glm::vec3 up = {0, 1, 0});
    static Tween LookAt(Transform* t, glm::vec3 point, float duration, glm::vec3 up = {0, 1, 0});

    // UI.
    static Tween Fade(CanvasGroup* group, float alpha, float duration);
    static Tween Fade(Graphic* graphic, float alpha, float duration);
    static Tween Color(Graphic* graphic, engine::Color color, float duration);
    static Tween AnchorPos(RectTransform* rt, glm::vec2 anchoredPosition, float duration);
    static Tween AnchorPos3D(RectTransform* rt, glm::vec3 anchoredPosition, float duration);
    static Tween SizeDelta(RectTransform* rt, glm::vec2 size, float duration);

    static Sequence NewSequence();
    // FN after SECONDS.
    static Tween DelayedCall(float seconds, std::function<void()> fn);

    // Stops the tweens of TARGET (and, for a game object, of its components); returns how
    // many. With COMPLETE each first jumps to its end and calls back.
    static int Kill(Object* target, bool complete = false);
    static int KillById(const std::string& id, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(Object* target);
    static bool IsTweening(Object* target);
    static int ActiveCount();
};

// The engine part behind tweens; one per engine, created on first use.
class TweenSystem : public EngineSystem {
public:
    static constexpr int kOrder = 0; // before the UI lays out what tweens moved
    int order() const override { return kOrder; }
    void OnUpdate() override;
    static TweenSystem& Current();

    void Add(std::shared_ptr<tween_detail::Core> core);
    // Steps every tween by the given times (OnUpdate passes the frame's).
    void Step(float deltaTime, float unscaledDeltaTime);
    std::vector<std::shared_ptr<tween_detail::Core>>& tweens() { return tweens_; }

private:
    std::vector<std::shared_ptr<tween_detail::Core>> tweens_;
};

} // namespace engine
