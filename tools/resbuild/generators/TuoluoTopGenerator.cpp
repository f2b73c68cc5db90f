// "tuoluo-tops": the tops' object templates, built from primitive shapes. Each top has a
// silhouette of its own (its style), a body and an accent colour, and its rarity tier's colour
// in its trim. The whole model sits under a child "joint1" whose local X axis points up, so
// turning joint1 about its own X axis spins the top; accent marks make the spin visible.
//   {"generator": "tuoluo-tops", "tops": [{"name": "tuoluo_01", "style": "cone",
//     "star": 0.1, "body": "#3A7BD5", "accent": "#F4F6FA"}]}
#include <cmath>
#include <functional>

#include "tools/resbuild/generators/Generators.h"
#include "tools/resbuild/generators/PrefabJson.h"

namespace resbuild {

namespace {

using prefab::Json;
using prefab::Look;
using prefab::Pose;

// Builds one prefab for each entry of the "tops" list. The star value picks one of five tier
// colours here, with a limit belonging to the tier above it, so 0.2 is already green; these are
// the same colours as the tiers of the battle effects. The entry function mixes that colour with
// the top's own two into a Palette, and Build adds the shapes of the chosen style to a model node
// standing on its tip at height 0. Repeated parts are made once on the +X side and turned around
// the axis by Around. The model then goes under two nodes whose rotations cancel, which gives the
// spin axis.
std::string TierColor(float star) {
    if (star < 0.2f) return "#FFFFFF";
    if (star < 0.4f) return "#00FF00";
    if (star < 0.6f) return "#FF00FF";
    if (star < 0.8f) return "#FFEB04";
    return "#FF0000";
}

// Body and accent come from the top's settings, trim and glow from its tier, and metal is the same
// for all tops.
struct Palette {
    Look body, accent, trim, metal, glow;
};

Pose At(float x, float y, float z, float sx, float sy, float sz) {
    Pose p;
    p.x = x, p.y = y, p.z = z;
    p.sx = sx, p.sy = sy, p.sz = sz;
    return p;
}

// An inverted cone (apex down) with its apex at Y0 and its base at Y1.
Json DownCone(const std::string& name, float y0, float y1, float radius, const Look& look) {
    // The primitive points up, so half a turn about X puts the apex at y0. The tip from 0 to 0.06
    // is centred at 0.03 with height 0.06. Keep y0 below y1, or the height scale turns negative.
    Pose p = At(0, (y0 + y1) / 2, 0, radius * 2, y1 - y0, radius * 2);
    p.rx = 180;
    return prefab::Shape(name, "Cone", p, look);
}

// Here y0 is the base and y1 the apex, the reverse of DownCone.
Json UpCone(const std::string& name, float y0, float y1, float radius, const Look& look) {
    return prefab::Shape(name, "Cone", At(0, (y0 + y1) / 2, 0, radius * 2, y1 - y0, radius * 2),
                         look);
}

// Unlike the cones, y is the centre: y 0.18 with height 0.02 fills 0.17 to 0.19.
Json Cylinder(const std::string& name, float y, float height, float radius, const Look& look) {
    return prefab::Shape(name, "Cylinder", At(0, y, 0, radius * 2, height, radius * 2), look);
}

// A torus whose tube centre runs at RADIUS, tube radius TUBE (the primitive: 0.4 and 0.1).
Json Ring(const std::string& name, float y, float radius, float tube, const Look& look) {
    // The tube value sets only the height; across, the tube is always a quarter of the radius. A
    // radius of 0.118 with tube 0.014 gives a tube about 0.03 thick across and 0.014 vertically,
    // both as radii.
    float s = radius / 0.4f;
    return prefab::Shape(name, "Torus", At(0, y, 0, s, tube / 0.1f, s), look);
}

Json Ball(const std::string& name, float x, float y, float z, float radius, const Look& look) {
    return prefab::Shape(name, "Sphere", At(x, y, z, radius * 2, radius * 2, radius * 2), look);
}

// COUNT copies of PART around the axis, each in a holder turned by i x 360 / COUNT degrees.
void Around(Json& parent, const std::string& name, int count, float phase,
            const std::function<Json(int)>& part) {
    // Turning a holder lets the part be described once, at +X, without working out its position or
    // facing. Phase is in degrees. The index is passed on so that a style can colour single copies
    // differently.
    for (int i = 0; i < count; ++i) {
        Pose turn;
        turn.ry = phase + 360.0f * float(i) / float(count);
        Json holder = prefab::Object(name + std::to_string(i), turn);
        holder["children"].push_back(part(i));
        parent["children"].push_back(std::move(holder));
    }
}

// A spike lying along +X, its base at distance R0 from the axis, its point at R1.
Json Spike(float y, float r0, float r1, float radius, const Look& look) {
    // Scale is applied before rotation, so the length goes into the height scale, and the turn of
    // -90 about Z then lays the apex along +X. From 0.12 to 0.17 the spike is 0.05 long and
    // centred at 0.145.
    Pose p = At((r0 + r1) / 2, y, 0, radius * 2, r1 - r0, radius * 2);
    p.rz = -90;
    return prefab::Shape("spike", "Cone", p, look);
}

Json Bar(float x, float y, float length, float width, float height, const Look& look) {
    // Length runs outwards along X and width across it along Z, so height and width swap places
    // between the parameters and the scale.
    return prefab::Shape("bar", "Box", At(x, y, 0, length, height, width), look);
}

// Appends the parts of one style to the model. A style that matches no branch is not an error: it
// gets the last one, the halo.
void Build(const std::string& style, const Palette& c, Json& m) {
    auto add = [&](Json part) { m["children"].push_back(std::move(part)); };
    // Shared by all styles. Its apex is at the origin, the point the top stands on, and the bodies
    // start below its upper end at 0.06, so no gap shows.
    add(DownCone("tip", 0.0f, 0.06f, 0.025f, c.metal));
    if (style == "cone") {
        add(DownCone("body", 0.05f, 0.17f, 0.12f, c.body));
        add(Cylinder("cap", 0.18f, 0.02f, 0.12f, c.body));
        add(Ring("ring", 0.172f, 0.118f, 0.014f, c.trim));
        // The stripes fill 0.188 to 0.196 and the cap ends at 0.19, so they are sunk into it and
        // stand out by 0.006.
        Around(m, "stripe", 3, 0,
               [&](int) { return Bar(0.06f, 0.192f, 0.11f, 0.022f, 0.008f, c.accent); });
        add(Ball("knob", 0, 0.2f, 0, 0.026f, c.trim));
    } else if (style == "disc") {
        add(DownCone("skirt", 0.04f, 0.09f, 0.09f, c.body));
        add(Cylinder("disc", 0.1f, 0.035f, 0.13f, c.body));
        add(Cylinder("face", 0.12f, 0.01f, 0.1f, c.accent));
        // The spikes start at 0.12, inside the disc's radius of 0.13, so their flat bases stay
        // hidden.
        Around(m, "spike", 8, 0, [&](int) { return Spike(0.1f, 0.12f, 0.17f, 0.018f, c.trim); });
        Around(m, "mark", 2, 0,
               [&](int) { return Bar(0.05f, 0.127f, 0.08f, 0.03f, 0.006f, c.trim); });
    } else if (style == "orb") {
        add(prefab::Shape("orb", "Sphere", At(0, 0.13f, 0, 0.22f, 0.17f, 0.22f), c.body));
        add(Ring("ring", 0.13f, 0.115f, 0.018f, c.trim));
        // At distance 0.07 the flattened sphere's surface is about 0.196 high, so gems centred at
        // 0.19 are half sunk into it.
        Around(m, "band", 4, 45, [&](int i) {
            return Ball("gem", 0.07f, 0.19f, 0, 0.02f, i % 2 ? c.accent : c.glow);
        });
    } else if (style == "crown") {
        add(DownCone("base", 0.04f, 0.08f, 0.1f, c.body));
        add(Cylinder("drum", 0.125f, 0.09f, 0.1f, c.body));
        add(Ring("ring", 0.085f, 0.105f, 0.016f, c.accent));
        Around(m, "point", 6, 0, [&](int i) {
            Json s = UpCone("point", 0.17f, 0.23f, 0.02f, i % 3 == 0 ? c.glow : c.trim);
            // UpCone builds on the axis, so the point is shifted outwards here before Around turns
            // it. Its base at 0.17 is the top of the drum.
            s["transform"]["localPosition"][0] = 0.082f;
            return s;
        });
    } else if (style == "ufo") {
        add(DownCone("hull", 0.04f, 0.09f, 0.08f, c.metal));
        add(Ring("saucer", 0.1f, 0.1f, 0.04f, c.body));
        add(prefab::Shape("dome", "Sphere", At(0, 0.135f, 0, 0.13f, 0.1f, 0.13f), c.accent));
        Around(m, "light", 5, 0, [&](int i) {
            // A single light in another colour makes the turning visible on an otherwise even
            // ring.
            return Ball("light", 0.14f, 0.1f, 0, 0.017f, i == 0 ? c.glow : c.trim);
        });
    } else if (style == "blade") {
        add(DownCone("body", 0.04f, 0.11f, 0.07f, c.body));
        add(Cylinder("hub", 0.12f, 0.03f, 0.07f, c.accent));
        Around(m, "blade", 3, 0, [&](int) {
            Json b = Bar(0.1f, 0.115f, 0.12f, 0.05f, 0.012f, c.trim);
            // Replaces the whole rotation, which Bar leaves at zero, to pitch the blade. Its inner
            // end at 0.04 stays inside the hub's radius of 0.07.
            b["transform"]["localEulerAngles"] = {0, 20, 8};
            return b;
        });
        add(Ball("knob", 0, 0.145f, 0, 0.028f, c.glow));
    } else if (style == "spiral") {
        add(DownCone("core", 0.04f, 0.2f, 0.05f, c.metal));
        // The coils get narrower as they rise, from 0.11 to 0.055, while the core widens upwards.
        add(Ring("coil1", 0.08f, 0.11f, 0.025f, c.body));
        add(Ring("coil2", 0.13f, 0.085f, 0.022f, c.accent));
        add(Ring("coil3", 0.175f, 0.055f, 0.018f, c.body));
        add(Ball("crest", 0, 0.205f, 0, 0.024f, c.trim));
        Around(m, "fleck", 2, 0,
               [&](int) { return Ball("fleck", 0.11f, 0.1f, 0, 0.016f, c.trim); });
    } else if (style == "star") {
        add(DownCone("body", 0.04f, 0.1f, 0.08f, c.body));
        add(Cylinder("disc", 0.11f, 0.04f, 0.085f, c.body));
        Around(m, "ray", 6, 0,
               [&](int i) { return Spike(0.11f, 0.07f, 0.17f, 0.03f, i % 2 ? c.trim : c.accent); });
        add(Ball("heart", 0, 0.14f, 0, 0.035f, c.glow));
    } else if (style == "diamond") {
        add(DownCone("lower", 0.04f, 0.13f, 0.12f, c.body));
        // The two cones share the base plane at 0.13 and the radius 0.12, and the girdle covers
        // the seam between them.
        add(UpCone("upper", 0.13f, 0.22f, 0.12f, c.accent));
        add(Ring("girdle", 0.13f, 0.118f, 0.012f, c.trim));
        Around(m, "facet", 4, 0,
               [&](int) { return Bar(0.07f, 0.165f, 0.07f, 0.015f, 0.01f, c.trim); });
    } else if (style == "fortress") {
        Json box = prefab::Shape("keep", "Box", At(0, 0.12f, 0, 0.15f, 0.1f, 0.15f), c.body);
        // Turned by 45 degrees, the keep has its corners on the X and Z axes at about 0.106, where
        // the four towers stand at 0.1.
        box["transform"]["localEulerAngles"] = {0, 45, 0};
        add(std::move(box));
        add(DownCone("base", 0.04f, 0.075f, 0.1f, c.metal));
        Around(m, "tower", 4, 0, [&](int i) {
            return prefab::Shape("tower", "Cylinder", At(0.1f, 0.135f, 0, 0.05f, 0.13f, 0.05f),
                                 i == 0 ? c.glow : c.trim);
        });
        add(Ring("wall", 0.08f, 0.12f, 0.014f, c.accent));
    } else if (style == "dragon") {
        add(DownCone("belly", 0.04f, 0.1f, 0.09f, c.body));
        add(Ring("coil", 0.11f, 0.11f, 0.04f, c.body));
        add(Ball("core", 0, 0.125f, 0, 0.055f, c.glow));
        Around(m, "horn", 2, 0, [&](int) {
            Json h = UpCone("horn", 0.13f, 0.23f, 0.022f, c.trim);
            h["transform"]["localPosition"][0] = 0.09f;
            // Tilts the horn outwards by 18 degrees about its own centre, not its base.
            h["transform"]["localEulerAngles"] = {0, 0, -18};
            return h;
        });
        Around(m, "fin", 4, 45, [&](int) { return Spike(0.11f, 0.13f, 0.18f, 0.025f, c.accent); });
    } else { // "halo"
        add(DownCone("body", 0.04f, 0.12f, 0.1f, c.body));
        add(UpCone("spire", 0.12f, 0.25f, 0.05f, c.accent));
        add(Ring("halo1", 0.13f, 0.125f, 0.012f, c.trim));
        add(Ring("halo2", 0.19f, 0.08f, 0.01f, c.glow));
        Around(m, "orb", 3, 0, [&](int) { return Ball("orb", 0.125f, 0.13f, 0, 0.02f, c.glow); });
    }
}

} // namespace

// Stops at the first unreadable entry and returns false; tops finished before it stay in out.
bool GenerateTuoluoTops(const GeneratorInput& in, std::vector<GeneratedAsset>& out,
                        std::string* error) {
    if (!in.params.contains("tops") || !in.params["tops"].is_array()) {
        *error = "tuoluo-tops needs a list \"tops\"";
        return false;
    }
    for (const Json& top : in.params["tops"]) {
        std::string name, style, body, accent;
        float star = 0;
        try {
            // Only the name is required. The style is not checked here, as Build has a fallback
            // for unknown ones.
            name = top.at("name").get<std::string>();
            style = top.value("style", std::string("cone"));
            star = top.value("star", 0.0f);
            body = top.value("body", std::string("#3A7BD5"));
            accent = top.value("accent", std::string("#F4F6FA"));
        } catch (const std::exception& e) {
            *error = std::string("bad top: ") + e.what();
            return false;
        }
        std::string tier = TierColor(star);
        Palette c;
        c.body = {body, 0.45f};
        c.accent = {accent, 0.6f};
        c.trim = {tier, 0.7f, prefab::Shade(tier, 0.25f)};
        c.metal = {"#C9D1DE", 0.9f};
        // The two highest tiers, from 0.6 up, get the larger shade factor of 0.7 instead of 0.4.
        c.glow = {tier, 0.8f, prefab::Shade(tier, star >= 0.6f ? 0.7f : 0.4f)};

        Json root = prefab::Object(name);
        root["tag"] = "tuoluo";
        Pose upright;
        upright.rz = 90; // joint1's X axis points up: its spin axis
        Json joint = prefab::Object("joint1", upright);
        Pose back;
        // Undoes joint1's quarter turn, so Build can work with Y up. A turn of joint1 about its
        // own X is then a turn of the model about its vertical axis; change both angles together
        // or the top lies on its side.
        back.rz = -90;
        Json model = prefab::Object("model", back);
        Build(style, c, model);
        joint["children"].push_back(std::move(model));
        root["children"].push_back(std::move(joint));
        out.push_back({name,
                       name + ".prefab.json",
                       "Prefab",
                       root.dump(1),
                       {{"style", style}, {"star", star}}});
    }
    return true;
}

} // namespace resbuild
