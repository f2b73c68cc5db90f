// "tuoluo-arenas": the battle arenas, built from primitive shapes. Each arena holds its play
// surface (top at height 0) with colliders, the spawn points under "Speed_pos", the parent
// of the tops "TuoLuoTran", the battle camera "Main Camera" and, far below, the catch floor
// tagged "floor".
//   {"generator": "tuoluo-arenas", "arenas": [{"name": "Scene1", "style": "dish",
//     "surface": "#7FD3FF", "rim": "#FFFFFF", "accent": "#3A7BD5", "sky": "#10243F",
//     "size": 0.75}]}
// Styles: "dish", "octagon" (low walls on every other side), "islands" (joined by bridges),
// "ring" (around a pit), "tilted" (a plate that leans).
#include <cmath>
#include <numbers>

#include "tools/resbuild/generators/Generators.h"
#include "tools/resbuild/generators/PrefabJson.h"

namespace resbuild {

namespace {

using prefab::Json;
using prefab::Look;
using prefab::Pose;

// Turns each entry of the "arenas" list into one prefab written as JSON. The style picks a
// function that hangs its shapes under a shared "Stage" node and its spawn points under a separate
// points node; each of the five styles lays out twelve points, p0 to p11. The entry function then
// puts the points under the stage, unless the style has already moved them elsewhere, and adds the
// unscaled parts around it. Shapes are placed by their centres, so the small helpers convert from
// the height of a top face, and heights in the style functions are relative to a play surface at
// 0.
constexpr float kPi = std::numbers::pi_v<float>;
// The arena's surfaces are slippery, so that pushes carry.
constexpr float kSurfaceFriction = 0.15f;

// The scales are full extents, and ry is in degrees, while the layout code below works in radians
// and converts.
Pose Place(float x, float y, float z, float sx = 1, float sy = 1, float sz = 1, float ry = 0) {
    Pose p;
    p.x = x, p.y = y, p.z = z;
    p.sx = sx, p.sy = sy, p.sz = sz;
    p.ry = ry;
    return p;
}

// Takes the object by value and returns it, so a freshly made shape can be moved through and used
// inside a larger expression.
Json WithCollider(Json o, const std::string& type) {
    Json c = {{"type", type}, {"friction", kSurfaceFriction}};
    o["components"].push_back(std::move(c));
    return o;
}

// A round slab of RADIUS whose top is at height 0.
Json Slab(const std::string& name, float x, float z, float radius, const Look& look) {
    // The slab is 0.2 high and centred at -0.1, so it fills -0.2 to 0.
    return WithCollider(
        prefab::Shape(name, "Cylinder", Place(x, -0.1f, z, 2 * radius, 0.2f, 2 * radius), look),
        "CylinderCollider");
}

// A box whose top is at TOP.
Json Block(const std::string& name, float x, float top, float z, float sx, float sy, float sz,
           float ry, const Look& look, bool solid = true) {
    // The centre lies half the height below the top: a wall with top 0.07 and height 0.07 is
    // centred at 0.035 and stands exactly on the surface. With solid false the box is only
    // decoration and gets no collider.
    Json o = prefab::Shape(name, "Box", Place(x, top - sy / 2, z, sx, sy, sz, ry), look);
    return solid ? WithCollider(std::move(o), "BoxCollider") : o;
}

// A flat painted disc lying just above the surface (no collider).
Json Paint(const std::string& name, float x, float z, float radius, float lift, const Look& look) {
    // Overlapping discs need different lifts, or they would flicker against each other at the same
    // depth; the larger lift shows on top.
    return prefab::Shape(name, "Disc", Place(x, lift, z, 2 * radius, 1, 2 * radius), look, false);
}

// A contrasting band around a round slab: a slightly wider, deeper disc just under it.
Json Rim(const std::string& name, float x, float z, float radius, float width, const Look& look) {
    // It is 0.16 high around -0.1, so it spans -0.18 to -0.02. Its top stays 0.02 below the play
    // surface, and only the part beyond the slab's radius shows from above. It has no collider.
    return prefab::Shape(name, "Cylinder",
                         Place(x, -0.1f, z, 2 * (radius + width), 0.16f, 2 * (radius + width)),
                         look);
}

// The primitive torus keeps its 4 : 1 proportion across; it suits glows, not thin rims.
Json Torus(const std::string& name, float x, float y, float z, float radius, float tube,
           const Look& look) {
    // The primitive's tube centre runs at 0.4 with a tube radius of 0.1. A radius of 0.7 and a
    // tube of 0.04 give scales of 1.75 across and 0.4 in height, so the tube is 0.04 in radius
    // vertically but 0.175 horizontally.
    float s = radius / 0.4f;
    return prefab::Shape(name, "Torus", Place(x, y, z, s, tube / 0.1f, s), look, false);
}

// Names the point after the number of children already there, so numbering runs on through several
// calls on the same node.
void Point(Json& points, float x, float y, float z) {
    int i = int(points["children"].size());
    points["children"].push_back(prefab::Object("p" + std::to_string(i), Place(x, y, z)));
}

// Spreads the points evenly, starting at +X and turning towards +Z, with phase in radians. Four
// points at radius 0.55 and phase pi/4 begin at about (0.39, 0, 0.39).
void Circle(Json& points, int count, float radius, float phase = 0) {
    for (int i = 0; i < count; ++i) {
        float a = phase + 2 * kPi * float(i) / float(count);
        Point(points, radius * std::cos(a), 0, radius * std::sin(a));
    }
}

struct Colours {
    Look surface, rim, accent, dark;
};

// A round plate with painted rings. The discs are stacked from wide to narrow with rising lifts,
// so each covers the middle of the one before: Inner hides Band up to radius 1.0 and leaves a ring
// 0.15 wide.
void Dish(Json& root, Json& points, const Colours& c) {
    root["children"].push_back(Slab("Platform", 0, 0, 1.5f, c.surface));
    root["children"].push_back(Rim("Rim", 0, 0, 1.5f, 0.07f, c.rim));
    root["children"].push_back(Paint("Band", 0, 0, 1.15f, 0.002f, c.accent));
    root["children"].push_back(Paint("Inner", 0, 0, 1.0f, 0.004f, c.surface));
    root["children"].push_back(Paint("Eye", 0, 0, 0.3f, 0.006f, c.rim));
    root["children"].push_back(Paint("Pupil", 0, 0, 0.16f, 0.008f, c.accent));
    root["children"].push_back(prefab::Shape(
        "Base", "Cone",
        [] {
            // Turned over, the cone has its wide end up. It spans -1.2 to -0.2, so that end meets
            // the underside of the platform.
            Pose p = Place(0, -0.7f, 0, 2.6f, 1.0f, 2.6f);
            p.rx = 180;
            return p;
        }(),
        c.dark));
    // The outer eight points stand on the visible part of Band, which runs from 1.0 to 1.15.
    Circle(points, 8, 1.05f);
    Circle(points, 4, 0.55f, kPi / 4);
}

// A round slab made eight-sided by straight edge blocks laid flush with its top. With R = 1.55 the
// inradius is about 1.432, so the blocks reach out to 1.587 and cover the slab's round bulge.
void Octagon(Json& root, Json& points, const Colours& c) {
    const float R = 1.55f;                        // circumradius
    const float r = R * std::cos(kPi / 8);        // inradius
    const float side = 2 * R * std::sin(kPi / 8); // edge length
    const float t = 0.1f * R;                     // edge thickness, covers the round slab
    root["children"].push_back(Slab("Platform", 0, 0, R, c.surface));
    for (int i = 0; i < 8; ++i) {
        float a = kPi / 8 + 2 * kPi * float(i) / 8; // edge normal
        float x = (r + t / 2) * std::cos(a), z = (r + t / 2) * std::sin(a);
        // Turns the block's long X axis along the edge, at right angles to the normal. An angle of
        // -a alone would point it outwards, as the bridges in Islands need.
        float ry = -a * 180 / kPi + 90;
        bool wall = i % 2 == 0;
        // The extra length closes the corners. At the outer face each side must be longer by 2 * t
        // * tan(22.5 degrees), about 0.83 * t, so 0.85 leaves a slight overlap; without it wedges
        // would stay open.
        root["children"].push_back(Block("Edge" + std::to_string(i), x, 0.0f, z, side + t * 0.85f,
                                         0.2f, t, ry, wall ? c.accent : c.rim));
        // Only sides 0, 2, 4 and 6 get a wall, standing from 0 to 0.07; a top can slide off over
        // the others.
        if (wall)
            root["children"].push_back(Block("Wall" + std::to_string(i), x, 0.07f, z, side * 0.8f,
                                             0.07f, t * 0.7f, ry, c.rim));
    }
    root["children"].push_back(Paint("Star", 0, 0, 0.45f, 0.003f, c.accent));
    root["children"].push_back(Paint("Core", 0, 0, 0.2f, 0.005f, c.rim));
    Circle(points, 8, 1.1f, kPi / 8);
    Circle(points, 4, 0.55f);
}

// A hub and four islands around it, each linked to the hub alone. The first four spawn points are
// on the hub, then come two for each island.
void Islands(Json& root, Json& points, const Colours& c) {
    const float d = 1.15f, outer = 0.52f, centre = 0.55f;
    root["children"].push_back(Slab("Hub", 0, 0, centre, c.surface));
    root["children"].push_back(Paint("HubMark", 0, 0, 0.3f, 0.003f, c.accent));
    Circle(points, 4, 0.3f, kPi / 4);
    for (int i = 0; i < 4; ++i) {
        float a = kPi / 2 * float(i);
        float x = d * std::cos(a), z = d * std::sin(a);
        std::string n = std::to_string(i);
        root["children"].push_back(Slab("Island" + n, x, z, outer, c.surface));
        root["children"].push_back(Rim("Shore" + n, x, z, outer, 0.05f, c.rim));
        root["children"].push_back(Paint("Mark" + n, x, z, 0.22f, 0.003f, c.accent));
        // The gap runs from 0.55 to 0.63. A bridge of length 0.28 centred at 0.61 spans 0.47 to
        // 0.75, so its square ends are buried in both round slabs and no slit opens at its
        // corners. Changing d, outer or centre moves it along.
        float mid = (centre + d - outer) / 2 + 0.02f;
        root["children"].push_back(Block("Bridge" + n, mid * std::cos(a), 0.0f, mid * std::sin(a),
                                         d - outer - centre + 0.2f, 0.12f, 0.26f, -a * 180 / kPi,
                                         c.rim));
        // A step of 0.22 along the tangent, so an island's two points lie on either side of the
        // line to the hub.
        float px = -std::sin(a) * 0.22f, pz = std::cos(a) * 0.22f;
        Point(points, x + px, 0, z + pz);
        Point(points, x - px, 0, z - pz);
    }
}

// A ring of boxes around an open middle. The count is even, so the two alternating colours also
// alternate where the ring closes.
void Ring(Json& root, Json& points, const Colours& c) {
    const float inner = 0.7f, outer = 1.6f, mid = (inner + outer) / 2;
    const int segments = 28;
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        // Measured on the outer circumference, plus 2 percent: about 0.366 per box. That closes
        // the joints at the outer edge, and the boxes overlap more and more towards the pit.
        float length = 2 * kPi * outer / float(segments) * 1.02f;
        root["children"].push_back(Block("Seg" + std::to_string(i), mid * std::cos(a), 0.0f,
                                         mid * std::sin(a), length, 0.2f, outer - inner,
                                         -a * 180 / kPi + 90, i % 2 ? c.surface : c.accent));
    }
    Look pit = c.dark;
    // Scale 1.6 makes a disc of radius 0.8, a little wider than the 0.7 hole. It has no collider,
    // so a falling top drops through it to the catch floor.
    root["children"].push_back(
        prefab::Shape("Pit", "Disc", Place(0, -1.2f, 0, 1.6f, 1, 1.6f), pit, false));
    root["children"].push_back(Torus("PitGlow", 0, -1.2f, 0, 0.7f, 0.04f, c.accent));
    Circle(points, 12, mid);
}

// Everything that must lean is a child of Plate and is laid out as if flat.
void Tilted(Json& root, Json& points, const Colours& c) {
    Pose lean;
    lean.rx = 5; // the far side (negative z) is higher
    Json plate = prefab::Object("Plate", lean);
    plate["children"].push_back(Block("Board", 0, 0, 0, 3.0f, 0.2f, 3.0f, 0, c.surface));
    for (int i = 0; i < 5; ++i) {
        float z = -1.2f + 0.6f * float(i);
        plate["children"].push_back(Block("Stripe" + std::to_string(i), 0, 0.003f, z, 2.9f, 0.01f,
                                          0.08f, 0, i % 2 ? c.rim : c.accent, false));
    }
    // A solid strip on the far edge of the board, reaching from 0.02 below its surface to 0.05
    // above it.
    plate["children"].push_back(Block("Lip", 0, 0.05f, -1.47f, 3.0f, 0.07f, 0.06f, 0, c.rim));
    for (float x : {-1.0f, 0.0f, 1.0f})
        for (float z : {-1.0f, -0.35f, 0.3f, 0.95f}) {
            if (points["children"].size() >= 12) break;
            int i = int(points["children"].size());
            points["children"].push_back(prefab::Object("p" + std::to_string(i), Place(x, 0, z)));
        }
    // The points go under the plate so that they lean with the board. The move leaves the caller's
    // points null, which the caller tests before adding them to the stage.
    plate["children"].push_back(std::move(points));
    root["children"].push_back(std::move(plate));
    // It hangs from the stage, not the plate, so it stays upright. Its top at -0.1 is hidden
    // halfway through the board's thickness.
    Pose pillar = Place(0, -1.2f, 0, 0.5f, 2.2f, 0.5f);
    root["children"].push_back(prefab::Shape("Pillar", "Cylinder", pillar, c.dark));
}

} // namespace

// Stops at the first bad entry and returns false, but arenas finished before it stay in out. An
// empty list succeeds and adds nothing.
bool GenerateTuoluoArenas(const GeneratorInput& in, std::vector<GeneratedAsset>& out,
                          std::string* error) {
    if (!in.params.contains("arenas") || !in.params["arenas"].is_array()) {
        *error = "tuoluo-arenas needs a list \"arenas\"";
        return false;
    }
    for (const Json& a : in.params["arenas"]) {
        std::string name, style, sky;
        float size = 0.75f;
        Colours c;
        try {
            // Name and style are required: at() throws when they are absent, while the other
            // settings fall back to defaults. A value of the wrong type also throws and ends up in
            // the same handler.
            name = a.at("name").get<std::string>();
            style = a.at("style").get<std::string>();
            c.surface = {a.value("surface", std::string("#7FD3FF")), 0.25f};
            c.rim = {a.value("rim", std::string("#FFFFFF")), 0.5f};
            c.accent = {a.value("accent", std::string("#3A7BD5")), 0.35f};
            c.dark = {a.value("dark", std::string("#1B2A44")), 0.1f};
            sky = a.value("sky", std::string("#0E1726"));
            size = a.value("size", size);
        } catch (const std::exception& e) {
            *error = std::string("bad arena: ") + e.what();
            return false;
        }
        Json root = prefab::Object(name);
        // The play area is laid out at one size and shrunk across (never in height) to the
        // arena's size; the tops' parent, the camera and the catch floor stay unscaled.
        Pose across;
        // With size 0.75 the dish's radius of 1.5 becomes 1.125. The spawn points are under the
        // same node and move in with it.
        across.sx = across.sz = size;
        Json stage = prefab::Object("Stage", across);
        Json points = prefab::Object("Speed_pos");
        if (style == "dish")
            Dish(stage, points, c);
        else if (style == "octagon")
            Octagon(stage, points, c);
        else if (style == "islands")
            Islands(stage, points, c);
        else if (style == "ring")
            Ring(stage, points, c);
        else if (style == "tilted")
            Tilted(stage, points, c);
        else {
            *error = "unknown arena style '" + style + "'";
            return false;
        }
        // False after Tilted, which has already moved the points into its plate.
        if (!points.is_null() && points.contains("children"))
            stage["children"].push_back(std::move(points));
        root["children"].push_back(std::move(stage));
        root["children"].push_back(prefab::Object("TuoLuoTran"));

        // Both limits are excluded. The test comes before the push, so an arena with a bad size
        // never reaches out.
        if (!(size > 0.2f && size < 5)) {
            *error = "arena size out of range (0.2-5)";
            return false;
        }
        // From height 2.7 and z 2.4, facing negative z and 45 degrees down, the view's centre line
        // meets the surface at z = 2.4 - 2.7 = -0.3, just past the middle.
        Pose eye = Place(0, 2.7f, 2.4f);
        eye.rx = 45;
        eye.ry = 180;
        Json camera = prefab::Object("Main Camera", eye);
        camera["components"].push_back({{"type", "Camera"},
                                        {"fieldOfView", 78},
                                        {"nearClipPlane", 0.05},
                                        {"farClipPlane", 150},
                                        {"depth", -1},
                                        {"clearFlags", 2},
                                        {"backgroundColor", sky},
                                        {"cullingMask", {"Default"}}});
        root["children"].push_back(std::move(camera));

        // The floor is solid, with its top at -3, below the pit disc at -1.2 and the foot of the
        // pillar at -2.3. It hangs from the root, so the arena's size does not change it.
        Json floor = Block("floor", 0, -3.0f, 0, 240, 1, 240, 0, {prefab::Shade(sky, 0.6f), 0.05f});
        floor["tag"] = "floor";
        root["children"].push_back(std::move(floor));
        out.push_back({name, name + ".prefab.json", "Prefab", root.dump(1), {{"style", style}}});
    }
    return true;
}

} // namespace resbuild
