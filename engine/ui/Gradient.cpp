/*
 * Evaluates a colour gradient from two separate key lists, one for colour and one for alpha, and
 * converts it to and from JSON. Sample expects keys in rising time order, which SetKeys provides
 * and Read obtains by storing through it.
 */
#include "engine/ui/Gradient.h"

#include <algorithm>

#include "engine/core/Prefab.h"

namespace engine {

// The stable sort keeps keys with equal times in the given order, so two keys at 0.5 make a hard
// step from the first to the second.
void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    std::stable_sort(colors.begin(), colors.end(),
                     [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphas.begin(), alphas.end(),
                     [](auto& a, auto& b) { return a.time < b.time; });
    colorKeys = std::move(colors);
    alphaKeys = std::move(alphas);
}

namespace {
// Value of KEYS at T, blended (or held) between the keys either side.
template <class Key, class Get, class Mix>
auto Sample(const std::vector<Key>& keys, float t, bool fixed, Get get, Mix mix) {
    using V = decltype(get(keys.front()));
    if (keys.empty()) return V{};
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        // Fixed mode holds the key at the right end of the interval: with keys at 0 and 1, t = 0.5
        // gives the key at 1.
        if (fixed) return get(keys[i]);
        float span = keys[i].time - keys[i - 1].time;
        // With keys at 0.2 and 0.6, t = 0.3 gives 0.1 / 0.4 = 0.25, a quarter of the way to the
        // later key.
        float f = span > 0 ? (t - keys[i - 1].time) / span : 1;
        return mix(get(keys[i - 1]), get(keys[i]), f);
    }
    return get(keys.back());
}
} // namespace

// Alpha comes from the alpha keys alone; the alpha inside a colour key is dropped. Without keys
// the result is opaque white.
Color Gradient::Evaluate(float t) const {
    bool fixed = mode == Mode::Fixed;
    Color c = Sample(
        colorKeys, t, fixed, [](const GradientColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float f) { return Color::Lerp(a, b, f); });
    if (colorKeys.empty()) c = Color::white();
    float a = alphaKeys.empty()
                  ? 1.0f
                  : Sample(
                        alphaKeys, t, fixed, [](const GradientAlphaKey& k) { return k.alpha; },
                        [](float x, float y, float f) { return x + (y - x) * f; });
    return {c.r, c.g, c.b, a};
}

// Everything is parsed into locals first, so a malformed key throws before the gradient is
// changed.
void PrefabValue<Gradient>::Read(const nlohmann::json& j, Gradient& g, PrefabArchive& ar) {
    if (!j.is_object()) throw std::runtime_error("a gradient is an object");
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    for (auto& k : j.value("colorKeys", nlohmann::json::array())) {
        if (!k.is_array() || k.size() != 2)
            throw std::runtime_error("a colour key is [colour, time]");
        GradientColorKey key;
        PrefabValue<Color>::Read(k[0], key.color, ar);
        key.time = k[1].get<float>();
        colors.push_back(key);
    }
    for (auto& k : j.value("alphaKeys", nlohmann::json::array())) {
        if (!k.is_array() || k.size() != 2)
            throw std::runtime_error("an alpha key is [alpha, time]");
        alphas.push_back({k[0].get<float>(), k[1].get<float>()});
    }
    g.mode = Gradient::Mode(j.value("mode", 0));
    // An absent list keeps the gradient's current keys, whereas an empty list clears them. An
    // absent mode is read as 0.
    if (!j.contains("colorKeys")) colors = g.colorKeys;
    if (!j.contains("alphaKeys")) alphas = g.alphaKeys;
    g.SetKeys(std::move(colors), std::move(alphas));
}

// Keys are written as [value, time] pairs, the form that Read checks for.
void PrefabValue<Gradient>::Write(nlohmann::json& j, const Gradient& g, PrefabArchive& ar) {
    j = nlohmann::json::object();
    j["mode"] = int(g.mode);
    auto colors = nlohmann::json::array();
    for (auto& k : g.colorKeys) {
        nlohmann::json c;
        PrefabValue<Color>::Write(c, k.color, ar);
        colors.push_back({c, k.time});
    }
    auto alphas = nlohmann::json::array();
    for (auto& k : g.alphaKeys)
        alphas.push_back({k.alpha, k.time});
    j["colorKeys"] = std::move(colors);
    j["alphaKeys"] = std::move(alphas);
}

} // namespace engine
