#pragma once
// Animator: plays clips over properties of an object and its descendants: local position,
// anchored position, size, scale, rotation, alpha (a canvas group's, else a graphic's), colour
// and the active flag. Each layer plays one state at a time; a state holds a clip and a
// speed, optionally multiplied by a float parameter, so a parameter of -1 plays the clip
// backwards. Non-looping states stop at either end (normalised time stays within 0..1);
// looping ones wrap.
//
// In prefab JSON:
//   {"type": "Animator", "parameters": {"Direction": 1},
//    "layers": [{"name": "Base", "defaultState": "Show", "states": [
//      {"name": "Show", "speed": 1, "speedParameter": "Direction", "loop": false,
//       "length": 0.3, "curves": [
//         {"path": "Panel", "property": "localScale", "keys": [[0, [0.5, 0.5, 1]], [0.3, [1, 1,
//         1]]]},
//         {"path": "", "property": "alpha", "keys": [[0, 0], [0.3, 1]]}]}]}]}
// A single layer can also be written as "states" and "defaultState" on the animator itself.
#include <glm/glm.hpp>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

enum class AnimatedProperty {
    LocalPosition,
    AnchoredPosition,
    SizeDelta,
    LocalScale,
    LocalEulerAngles,
    Alpha,
    Color,
    Active,
};

struct AnimationKey {
    float time = 0;
    glm::vec4 value{0};
};

struct AnimationCurve {
    std::string path; // below the animator's object; "" is the object itself
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    std::vector<AnimationKey> keys; // sorted by time
    bool stepped = false;           // holds each key's value until the next (always for Active)
    glm::vec4 Sample(float time) const;
};

struct AnimationClip {
    std::string name;
    float length = 0; // seconds; the last key's time when not given
    bool loop = false;
    std::vector<AnimationCurve> curves;
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1;
    std::string speedParameter; // multiplies speed when set
};

struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    std::string defaultState;
    // Playback.
    int current = -1;
    float normalizedTime = 0;
};

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;
    float length = 0;
    float speed = 0; // the state's effective speed
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Behaviour {
public:
    float speed = 1;
    bool unscaledTime = false; // run on real time (menus while the game is paused)
    std::vector<AnimatorLayer> layers;
    std::vector<std::pair<std::string, float>> parameters;

    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    // Switches LAYER (-1: the first layer that has STATE) to STATE at NORMALIZEDTIME;
    // kKeepTime starts a new state from its beginning (its end when playing backwards) and
    // leaves a playing one where it is. Takes effect at the next step.
    void Play(const std::string& state, int layer = -1, float normalizedTime = kKeepTime);
    bool HasState(const std::string& state, int layer = -1) const;

    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const; // 0 when unknown
    bool HasParameter(const std::string& name) const;

    int layerCount() const { return int(layers.size()); }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    // Advances by DELTA seconds and applies the pose (the UI system steps animators every
    // frame; call it by hand to sample).
    void Update(float delta);
    using Behaviour::Update; // the frame call stays reachable beside the stepping one
    void Step(float deltaTime, float unscaledDeltaTime);

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(PrefabArchive& archive) override;

private:
    float EffectiveSpeed(const AnimatorLayer& layer) const;
    void Apply(const AnimatorLayer& layer);
    bool pendingStart_ = false;
};

} // namespace engine
