#pragma once
// Small builders for prefab JSON (see docs/scene-format.md), shared by the generators that
// make object templates out of the engine's primitive shapes.
#include <string>

#include <nlohmann/json.hpp>

namespace resbuild::prefab {

using Json = nlohmann::json;

struct Pose {
    float x = 0, y = 0, z = 0;    // local position
    float rx = 0, ry = 0, rz = 0; // local Euler angles, degrees
    float sx = 1, sy = 1, sz = 1; // local scale
};

inline Json Transform(const Pose& p) {
    return {{"localPosition", {p.x, p.y, p.z}},
            {"localEulerAngles", {p.rx, p.ry, p.rz}},
            {"localScale", {p.sx, p.sy, p.sz}}};
}

inline Json Object(const std::string& name, const Pose& pose = {}) {
    return {{"name", name},
            {"transform", Transform(pose)},
            {"components", Json::array()},
            {"children", Json::array()}};
}

struct Look {
    std::string color = "#FFFFFF";
    float glossiness = 0.3f;
    std::string emission = "#000000";
    bool unlit = false;
};

inline Json Material(const Look& look) {
    return {{"color", look.color},
            {"glossiness", look.glossiness},
            {"emission", look.emission},
            {"unlit", look.unlit}};
}

// An object that draws PRIMITIVE ("Box", "Sphere", "Cylinder", "Cone", "Disc", "Torus", ...).
inline Json Shape(const std::string& name, const std::string& primitive, const Pose& pose,
                  const Look& look, bool shadows = true) {
    Json o = Object(name, pose);
    o["components"].push_back({{"type", "MeshFilter"}, {"primitive", primitive}});
    o["components"].push_back(
        {{"type", "MeshRenderer"}, {"material", Material(look)}, {"castShadows", shadows}});
    return o;
}

// "#RRGGBB" from channels 0..1.
std::string Hex(float r, float g, float b);
// COLOR ("#RRGGBB") scaled towards black (factor < 1) or white (factor > 1).
std::string Shade(const std::string& color, float factor);

} // namespace resbuild::prefab
