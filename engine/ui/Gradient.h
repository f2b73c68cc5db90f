#pragma once
// Gradient: colours (and alphas) keyed along 0..1, blended between keys or held (Fixed).
// Text colour effects and particle colours evaluate it. In prefab JSON:
//   {"mode": 0, "colorKeys": [[[1, 0, 0], 0], [[0, 0, 1], 1]], "alphaKeys": [[1, 0], [1, 1]]}
// (a colour key is [colour, time], an alpha key [alpha, time]).
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/PrefabFwd.h"

namespace engine {

struct GradientColorKey {
    Color color;
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
public:
    enum class Mode { Blend = 0, Fixed = 1 };

    Mode mode = Mode::Blend;
    std::vector<GradientColorKey> colorKeys{{Color::white(), 0}, {Color::white(), 1}};
    std::vector<GradientAlphaKey> alphaKeys{{1, 0}, {1, 1}};

    // Keys are kept sorted by time.
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    Color Evaluate(float time) const;
};

template <> struct PrefabValue<Gradient> {
    static void Read(const nlohmann::json& j, Gradient& g, PrefabArchive& ar);
    static void Write(nlohmann::json& j, const Gradient& g, PrefabArchive& ar);
};

} // namespace engine
