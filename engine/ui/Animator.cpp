/*
 * Plays keyframed states on a UI hierarchy. Serialize turns JSON into layers of states, each with
 * a clip of curves sorted by time. Update moves each layer's normalized time, where 1 is one full
 * pass of the clip, and Apply samples the curves there and writes the values to the transforms and
 * components found by path. Play only selects a state and a time, so its effect shows at the next
 * Update. Enabling registers the animator with UISystem and makes the next Update start the
 * default states.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// Maps the names used in files to properties and their number of components. Some properties have
// two names; the first one listed is the one NameOf returns, so "position" is read but written
// back as "localPosition". Reordering the rows changes what is written.
const struct {
    const char* name;
    AnimatedProperty property;
    int components;
} kProperties[] = {
    {"localPosition", AnimatedProperty::LocalPosition, 3},
    {"position", AnimatedProperty::LocalPosition, 3},
    {"anchoredPosition", AnimatedProperty::AnchoredPosition, 2},
    {"sizeDelta", AnimatedProperty::SizeDelta, 2},
    {"localScale", AnimatedProperty::LocalScale, 3},
    {"scale", AnimatedProperty::LocalScale, 3},
    {"localEulerAngles", AnimatedProperty::LocalEulerAngles, 3},
    {"rotation", AnimatedProperty::LocalEulerAngles, 3},
    {"alpha", AnimatedProperty::Alpha, 1},
    {"color", AnimatedProperty::Color, 4},
    {"active", AnimatedProperty::Active, 1},
};

int ComponentsOf(AnimatedProperty p) {
    for (auto& k : kProperties)
        if (k.property == p) return k.components;
    return 1;
}

const char* NameOf(AnimatedProperty p) {
    for (auto& k : kProperties)
        if (k.property == p) return k.name;
    return "?";
}

// Puts a number, a boolean or an array into a vec4 whose unused parts stay 0. Booleans become 1 or
// 0, which lets the active property use the same keys as the others.
glm::vec4 ReadValue(const nlohmann::json& j, int components) {
    glm::vec4 v{0};
    if (j.is_number()) {
        v.x = j.get<float>();
        return v;
    }
    if (j.is_boolean()) {
        v.x = j.get<bool>() ? 1.0f : 0.0f;
        return v;
    }
    // A colour may leave out its alpha, hence the minimum of three for four components.
    if (!j.is_array() || int(j.size()) < std::min(components, 3) || j.size() > 4)
        throw std::runtime_error("a key value needs " + std::to_string(components) + " numbers");
    for (size_t i = 0; i < j.size(); ++i)
        v[int(i)] = j[i].get<float>();
    // Three numbers for a colour mean opaque.
    if (components == 4 && j.size() == 3) v.w = 1;
    return v;
}

// The counterpart of ReadValue: single values become a plain number, others an array of exactly
// the property's length.
nlohmann::json WriteValue(glm::vec4 v, int components) {
    if (components == 1) return v.x;
    auto a = nlohmann::json::array();
    for (int i = 0; i < components; ++i)
        a.push_back(v[i]);
    return a;
}

// Throws on malformed input; Serialize turns the exception into an archive failure.
AnimationCurve ReadCurve(const nlohmann::json& j) {
    if (!j.is_object()) throw std::runtime_error("a curve is an object");
    AnimationCurve c;
    c.path = j.value("path", "");
    std::string prop = j.value("property", "");
    bool found = false;
    for (auto& k : kProperties)
        if (prop == k.name) {
            c.property = k.property;
            found = true;
        }
    if (!found) throw std::runtime_error("unknown animated property '" + prop + "'");
    // Active is on or off with nothing between, so it is stepped whatever the file asks for.
    c.stepped =
        j.value("interpolation", "linear") == "step" || c.property == AnimatedProperty::Active;
    int n = ComponentsOf(c.property);
    for (auto& key : j.value("keys", nlohmann::json::array())) {
        AnimationKey k;
        if (key.is_array() && key.size() == 2) {
            k.time = key[0].get<float>();
            k.value = ReadValue(key[1], n);
        } else if (key.is_object()) {
            k.time = key.at("time").get<float>();
            k.value = ReadValue(key.at("value"), n);
        } else {
            throw std::runtime_error("a key is [time, value] or {\"time\", \"value\"}");
        }
        c.keys.push_back(k);
    }
    // Sample searches by time and needs ascending keys. The stable sort keeps keys of equal time
    // in file order, which makes a sudden jump possible: between the first and last key times, the
    // later of two equal keys wins once its time is reached.
    std::stable_sort(c.keys.begin(), c.keys.end(),
                     [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    return c;
}

AnimatorState ReadState(const nlohmann::json& j) {
    if (!j.is_object()) throw std::runtime_error("a state is an object");
    AnimatorState s;
    s.name = j.value("name", "");
    if (s.name.empty()) throw std::runtime_error("a state needs a name");
    s.speed = j.value("speed", 1.0f);
    s.speedParameter = j.value("speedParameter", "");
    s.clip.name = j.value("clip", s.name);
    s.clip.loop = j.value("loop", false);
    for (auto& c : j.value("curves", nlohmann::json::array()))
        s.clip.curves.push_back(ReadCurve(c));
    // Without a given length the clip ends with its latest key: curves ending at 0.4 and 0.7 give
    // 0.7. A longer given length holds the last values until the clip is over, a shorter one cuts
    // the curves off.
    float last = 0;
    for (auto& c : s.clip.curves)
        if (!c.keys.empty()) last = std::max(last, c.keys.back().time);
    s.clip.length = j.value("length", last);
    return s;
}

AnimatorLayer ReadLayer(const nlohmann::json& j) {
    AnimatorLayer l;
    l.name = j.value("name", "Base Layer");
    for (auto& s : j.value("states", nlohmann::json::array()))
        l.states.push_back(ReadState(s));
    // Falls back to the first state, or to no state when the layer has none.
    l.defaultState =
        j.value("defaultState", l.states.empty() ? std::string() : l.states.front().name);
    return l;
}

// Writes the clip length even when it was derived from the keys, so reading it back gives the same
// timing.
nlohmann::json WriteLayer(const AnimatorLayer& l) {
    nlohmann::json out = {{"name", l.name}, {"defaultState", l.defaultState}};
    auto states = nlohmann::json::array();
    for (auto& s : l.states) {
        nlohmann::json js = {{"name", s.name},
                             {"speed", s.speed},
                             {"loop", s.clip.loop},
                             {"length", s.clip.length},
                             {"clip", s.clip.name}};
        if (!s.speedParameter.empty()) js["speedParameter"] = s.speedParameter;
        auto curves = nlohmann::json::array();
        for (auto& c : s.clip.curves) {
            nlohmann::json jc = {{"path", c.path}, {"property", NameOf(c.property)}};
            // Left out for Active because ReadCurve makes that property stepped anyway.
            if (c.stepped && c.property != AnimatedProperty::Active) jc["interpolation"] = "step";
            auto keys = nlohmann::json::array();
            for (auto& k : c.keys)
                keys.push_back({k.time, WriteValue(k.value, ComponentsOf(c.property))});
            jc["keys"] = std::move(keys);
            curves.push_back(std::move(jc));
        }
        js["curves"] = std::move(curves);
        states.push_back(std::move(js));
    }
    out["states"] = std::move(states);
    return out;
}

// The first of several states with the same name wins; -1 means none.
int FindState(const AnimatorLayer& l, const std::string& name) {
    for (size_t i = 0; i < l.states.size(); ++i)
        if (l.states[i].name == name) return int(i);
    return -1;
}

} // namespace

glm::vec4 AnimationCurve::Sample(float t) const {
    if (keys.empty()) return glm::vec4(0);
    // These two checks hold the end values outside the keyed range. They also make sure that the
    // search below finds a key that is neither the first nor past the end, so the key before it
    // exists.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float x, const AnimationKey& k) { return x < k.time; });
    const AnimationKey& b = *it;
    const AnimationKey& a = *(it - 1);
    // A stepped curve keeps the earlier value until the next key's time.
    if (stepped) return a.value;
    float span = b.time - a.time;
    // With keys of 0 at time 0 and 10 at time 2, time 0.5 gives a fraction of 0.25 and the value
    // 2.5. Components are blended separately, so an angle going from 350 to 10 passes through 180.
    float f = span > 0 ? (t - a.time) / span : 1;
    return a.value + (b.value - a.value) * f;
}

// A negative LAYER searches all layers and takes the first that has the state; the others keep
// what they play. An unknown state changes nothing but logs a warning.
void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    for (int li = 0; li < int(layers.size()); ++li) {
        if (layer >= 0 && li != layer) continue;
        AnimatorLayer& l = layers[size_t(li)];
        int s = FindState(l, state);
        if (s < 0) continue;
        bool same = l.current == s;
        // Must come before EffectiveSpeed, which reads the speed of the current state.
        l.current = s;
        // With kKeepTime, asking again for the state already playing doesn't restart it, while a
        // new state begins at the end it plays away from: 1 when running backwards, otherwise 0.
        if (normalizedTime != kKeepTime)
            l.normalizedTime = normalizedTime;
        else if (!same)
            l.normalizedTime = EffectiveSpeed(l) < 0 ? 1.0f : 0.0f;
        if (!l.states[size_t(s)].clip.loop)
            l.normalizedTime = std::clamp(l.normalizedTime, 0.0f, 1.0f);
        return;
    }
    Debug::LogWarning("Animator on " + (gameObject() ? gameObject()->name : std::string("?")) +
                      ": no state '" + state + "'");
}

bool Animator::HasState(const std::string& state, int layer) const {
    for (int li = 0; li < int(layers.size()); ++li)
        if ((layer < 0 || li == layer) && FindState(layers[size_t(li)], state) >= 0) return true;
    return false;
}

// Overwrites the parameter or adds it, so a name needn't be declared first.
void Animator::SetFloat(const std::string& n, float v) {
    for (auto& p : parameters)
        if (p.first == n) {
            p.second = v;
            return;
        }
    parameters.push_back({n, v});
}

// Unknown names read as 0, so a state whose speed parameter was never set stands still.
float Animator::GetFloat(const std::string& n) const {
    for (auto& p : parameters)
        if (p.first == n) return p.second;
    return 0;
}

bool Animator::HasParameter(const std::string& n) const {
    return std::any_of(parameters.begin(), parameters.end(), [&](auto& p) { return p.first == n; });
}

float Animator::EffectiveSpeed(const AnimatorLayer& l) const {
    if (l.current < 0) return 0;
    const AnimatorState& s = l.states[size_t(l.current)];
    float v = speed * s.speed;
    if (!s.speedParameter.empty()) v *= GetFloat(s.speedParameter);
    return v;
}

// Returns a default info when the layer is out of range or plays nothing. A negative layer doesn't
// mean any layer here, unlike in Play.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= int(layers.size())) return info;
    const AnimatorLayer& l = layers[size_t(layer)];
    if (l.current < 0) return info;
    const AnimatorState& s = l.states[size_t(l.current)];
    info.name = s.name;
    info.normalizedTime = l.normalizedTime;
    info.length = s.clip.length;
    info.speed = EffectiveSpeed(l);
    info.loop = s.clip.loop;
    return info;
}

void Animator::Step(float dt, float unscaled) {
    Update(unscaledTime ? unscaled : dt);
}

// Keeps applying a finished state's final pose on each call, so values set from elsewhere on
// animated properties are overwritten.
void Animator::Update(float delta) {
    if (pendingStart_) {
        pendingStart_ = false;
        // Only layers without a state get their default, so a state chosen by Play before this
        // update stays, and an animator enabled again goes on where it was.
        for (auto& l : layers)
            if (l.current < 0 && !l.defaultState.empty()) {
                l.current = FindState(l, l.defaultState);
                l.normalizedTime = EffectiveSpeed(l) < 0 ? 1.0f : 0.0f;
            }
    }
    for (auto& l : layers) {
        if (l.current < 0) continue;
        const AnimatorState& s = l.states[size_t(l.current)];
        float v = EffectiveSpeed(l);
        // Seconds become a share of the clip: 0.1 seconds at speed 2 in a clip of 0.5 seconds adds
        // 0.4. A clip without length can't be divided by, so it jumps to the end it is heading
        // for.
        if (s.clip.length > 0)
            l.normalizedTime += delta * v / s.clip.length;
        else if (v != 0)
            l.normalizedTime = v > 0 ? 1.0f : 0.0f;
        // Looping states aren't wrapped here; their time keeps its whole part, which counts the
        // passes.
        if (!s.clip.loop) l.normalizedTime = std::clamp(l.normalizedTime, 0.0f, 1.0f);
        Apply(l);
    }
}

// Requires a layer with a current state. Update applies the layers in order, so where two of them
// animate the same property the later one wins.
void Animator::Apply(const AnimatorLayer& l) {
    const AnimatorState& s = l.states[size_t(l.current)];
    float nt = l.normalizedTime;
    // Keeps the place within the pass: 2.3 becomes 0.3, and -0.25, when playing backwards, becomes
    // 0.75. Exactly 1 shows the first frame again.
    if (s.clip.loop) nt -= std::floor(nt);
    float t = nt * s.clip.length;
    // Writing a value, above all switching an object on or off, can run other code that destroys
    // this animator, so each curve checks that it still exists.
    Ref<Animator> self(this);
    for (auto& c : s.clip.curves) {
        if (!self) return;
        // An empty path means the animator's own object. Paths are looked up each time, so objects
        // added or renamed later are found; a path that leads nowhere skips just its curve.
        Transform* target = c.path.empty() ? transform() : transform()->Find(c.path);
        if (!target) continue;
        glm::vec4 v = c.Sample(t);
        // Null on a plain transform, where the anchored position and size curves then do nothing.
        auto* rt = dynamic_cast<RectTransform*>(target);
        switch (c.property) {
        case AnimatedProperty::LocalPosition:
            target->SetLocalPosition(glm::vec3(v));
            break;
        case AnimatedProperty::AnchoredPosition:
            if (rt) rt->SetAnchoredPosition(glm::vec2(v));
            break;
        case AnimatedProperty::SizeDelta:
            if (rt) rt->SetSizeDelta(glm::vec2(v));
            break;
        case AnimatedProperty::LocalScale:
            target->SetLocalScale(glm::vec3(v));
            break;
        case AnimatedProperty::LocalEulerAngles:
            target->SetLocalEulerAngles(glm::vec3(v));
            break;
        case AnimatedProperty::Alpha:
            // A canvas group takes precedence over a graphic on the same object.
            if (auto* g = target->GetComponent<CanvasGroup>()) {
                g->alpha = v.x;
            } else if (auto* gr = target->GetComponent<Graphic>()) {
                Color col = gr->color();
                col.a = v.x;
                gr->SetColor(col);
            }
            break;
        case AnimatedProperty::Color:
            if (auto* gr = target->GetComponent<Graphic>()) gr->SetColor(Color(v.x, v.y, v.z, v.w));
            break;
        case AnimatedProperty::Active:
            // The threshold turns the sampled number back into a boolean.
            target->gameObject()->SetActive(v.x > 0.5f);
            break;
        }
    }
}

void Animator::OnEnable() {
    UISystem::Current().Register(this);
    // The default state is chosen in the next Update rather than here, so Play and the parameters
    // can still be set beforehand.
    pendingStart_ = true;
}

void Animator::OnDisable() {
    // The UI system may be gone by now, in which case there is nothing to unregister from.
    if (auto* ui = UISystem::CurrentOrNull()) ui->Unregister(this);
}

// Reads or writes depending on the archive. The state being played and its time aren't stored,
// only the definitions and parameters.
void Animator::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("speed", speed);
    ar.Field("unscaledTime", unscaledTime);
    auto& node = ar.node();
    if (ar.reading()) {
        try {
            // An absent entry leaves the current parameters as they are; a present one replaces
            // them all.
            if (auto it = node.find("parameters"); it != node.end()) {
                if (!it->is_object()) ar.Fail("parameters", "expected an object of numbers");
                parameters.clear();
                for (auto& [k, v] : it->items())
                    parameters.push_back({k, v.get<float>()});
            }
            if (auto it = node.find("layers"); it != node.end()) {
                if (!it->is_array()) ar.Fail("layers", "expected an array");
                layers.clear();
                for (auto& l : *it)
                    layers.push_back(ReadLayer(l));
            } else if (node.contains("states")) {
                // Short form: states placed directly on the node make up a single layer. It is
                // used only when there is no "layers" entry, and writing produces the long form.
                layers = {ReadLayer(node)};
            }
        } catch (const PrefabError&) {
            // Errors already reported by the archive pass unchanged instead of being wrapped again
            // below.
            throw;
        } catch (const std::exception& e) {
            ar.Fail("layers", e.what());
        }
        // Checked once all layers are read, so a misspelt default is reported on loading rather
        // than leaving the layer idle. An empty default is allowed and starts nothing.
        for (auto& l : layers)
            if (!l.defaultState.empty() && FindState(l, l.defaultState) < 0)
                ar.Fail("layers", "default state '" + l.defaultState + "' is not a state");
        return;
    }
    nlohmann::json params = nlohmann::json::object();
    for (auto& [k, v] : parameters)
        params[k] = v;
    node["parameters"] = std::move(params);
    auto ls = nlohmann::json::array();
    for (auto& l : layers)
        ls.push_back(WriteLayer(l));
    node["layers"] = std::move(ls);
}

} // namespace engine
