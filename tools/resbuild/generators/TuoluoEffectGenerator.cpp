// "tuoluo-effects": the battle's particle effects, each an object template: "RoundHit",
// "SpinPortal" and "BasicZone" in the five tier colours ("RoundHitWhite" ... "RoundHitRed"),
// "explosion", "chuchang" (a kill's sparkle) and "blasbow" (the win burst).
//   {"generator": "tuoluo-effects"}
// "tuoluo-bomb": the time bomb "item_bomb": a body with a rigid body and a solid collider, a
// fizzing fuse, and the blast volume (a trigger sphere) with its mark on the ground.
//   {"generator": "tuoluo-bomb", "blastRadius": 0.45}
#include <string>
#include <utility>
#include <vector>

#include "tools/resbuild/generators/Generators.h"
#include "tools/resbuild/generators/PrefabJson.h"

namespace resbuild {

namespace {

using prefab::Json;
using prefab::Pose;

// Describes particle effects as plain Burst values and writes them out as prefab JSON. Particles
// turns one Burst into a component, Effect puts the main one on the root object and further ones
// on children, and Add serialises the result under the root's own name. The effects function runs
// through these tiers first and then makes the three single effects, drawing random seeds from one
// running counter, so the order of its blocks is part of the output. The bomb function builds a
// physical object from shapes and uses the same Particles step for its fuse.
const std::vector<std::pair<std::string, std::string>> kTiers = {{"White", "#FFFFFF"},
                                                                 {"Green", "#00FF00"},
                                                                 {"Purple", "#FF00FF"},
                                                                 {"Yellow", "#FFEB04"},
                                                                 {"Red", "#FF0000"}};

// The defaults describe a single burst that fades out. A continuous effect must set loop, give a
// rate and set count to 0, or the default 30 particles are still emitted as a burst.
struct Burst {
    int count = 30;
    float rate = 0;
    bool loop = false;
    float duration = 1;
    // Lower and upper bounds; equal values, as in the flashes, fix the quantity.
    std::pair<float, float> life{0.3f, 0.6f}, speed{1, 2}, size{0.03f, 0.06f};
    // Eight-digit colours end in alpha, so the default fades to transparent white.
    std::string from = "#FFFFFF", to = "#FFFFFF00";
    // The end size is a factor on the starting size, not a size: below 1 particles shrink, above 1
    // they grow. Negative gravity makes them rise.
    float endSize = 0.4f, gravity = 0, drag = 0;
    int shape = 0; // 0 sphere, 1 hemisphere, 2 cone, 3 ring
    float radius = 0.02f, cone = 25;
    int blend = 2; // additive
    uint32_t seed = 0;
};

// The limit of 400 particles is shared by all effects and is well above what they use: the largest
// burst is 80, and the zone's 45 per second living at most 1.2 seconds make about 54.
Json Particles(const Burst& b) {
    return {{"type", "ParticleSystem"},
            {"duration", b.duration},
            {"loop", b.loop},
            {"startLifetime", {b.life.first, b.life.second}},
            {"startSpeed", {b.speed.first, b.speed.second}},
            {"startSize", {b.size.first, b.size.second}},
            {"startColor", b.from},
            {"endColor", b.to},
            {"endSizeScale", b.endSize},
            {"gravity", b.gravity},
            {"drag", b.drag},
            {"burstCount", b.count},
            {"rateOverTime", b.rate},
            {"maxParticles", 400},
            {"shape", b.shape},
            {"radius", b.radius},
            {"coneAngle", b.cone},
            {"blend", b.blend},
            {"randomSeed", b.seed}};
}

// Each further burst gets a child object of its own, so every object carries one particle system.
// The children keep the default pose and play around the root's origin.
Json Effect(const std::string& name, const Burst& main,
            std::vector<std::pair<std::string, Burst>> extra = {}) {
    Json root = prefab::Object(name);
    root["components"].push_back(Particles(main));
    for (auto& [child, burst] : extra) {
        Json o = prefab::Object(child);
        o["components"].push_back(Particles(burst));
        root["children"].push_back(std::move(o));
    }
    return root;
}

// Keeps the # and six digits and replaces any alpha behind them: "#FFEB04" with "CC" gives
// "#FFEB04CC". The input must therefore begin with a full six-digit colour.
std::string Alpha(const std::string& hex, const char* aa) {
    return hex.substr(0, 7) + aa;
}

// The object must already have a name, because operator[] on a const Json does not add a missing
// key. Taking the name from there keeps asset, file and root object in step.
void Add(std::vector<GeneratedAsset>& out, const Json& prefab) {
    std::string name = prefab["name"].get<std::string>();
    out.push_back({name, name + ".prefab.json", "Prefab", prefab.dump(1), Json::object()});
}

} // namespace

// Takes no settings and reports no errors. It adds 18 assets: three for each of the five tiers,
// then three single ones.
bool GenerateTuoluoEffects(const GeneratorInput&, std::vector<GeneratedAsset>& out, std::string*) {
    // Each burst takes the next number, five per tier, so the tiers use 11 to 35 and the rest 36
    // to 46. A burst inserted in between shifts the seeds, and so the look, of everything after
    // it.
    uint32_t seed = 11;
    for (auto& [word, colour] : kTiers) {
        std::string light = prefab::Shade(colour, 1.5f);
        Burst sparks;
        sparks.count = 36, sparks.life = {0.18f, 0.4f}, sparks.speed = {1.2f, 2.8f};
        sparks.size = {0.025f, 0.05f}, sparks.from = light, sparks.to = Alpha(colour, "00");
        sparks.gravity = 0.6f, sparks.drag = 2, sparks.seed = seed++;
        Burst flash;
        // One motionless particle serves as the flash: it grows from 0.22 to 0.22 * 1.8, about
        // 0.4, while it fades within 0.12 seconds.
        flash.count = 1, flash.life = {0.12f, 0.12f}, flash.speed = {0, 0},
        flash.size = {0.22f, 0.22f};
        flash.from = "#FFFFFFE6", flash.to = Alpha(colour, "00"), flash.endSize = 1.8f,
        flash.seed = seed++;
        Add(out, Effect("RoundHit" + word, sparks, {{"flash", flash}}));

        // Made at a fifth of its size by the battle: positions shrink with the scale, speeds and
        // particle sizes do not.
        Burst ring;
        // At a fifth of the scale the radius of 1.0 becomes 0.2, while the speeds and sizes here
        // are already the final ones.
        ring.count = 70, ring.shape = 3, ring.radius = 1.0f, ring.life = {0.5f, 0.9f};
        ring.speed = {0.05f, 0.2f}, ring.size = {0.04f, 0.07f}, ring.from = light;
        ring.to = Alpha(colour, "00"), ring.gravity = -0.15f, ring.seed = seed++;
        Burst column;
        // The cone angle of 4 degrees keeps the stream almost parallel.
        column.count = 40, column.shape = 2, column.radius = 0.7f, column.cone = 4;
        column.life = {0.4f, 0.8f}, column.speed = {0.6f, 1.4f}, column.size = {0.03f, 0.05f};
        column.from = Alpha(colour, "CC"), column.to = Alpha(colour, "00"), column.drag = 1.5f;
        column.seed = seed++;
        Add(out, Effect("SpinPortal" + word, ring, {{"column", column}}));

        Burst zone;
        // The one looping effect here. Lifetimes of 0.8 to 1.2 seconds at 45 per second keep about
        // 45 particles alive.
        zone.loop = true, zone.count = 0, zone.rate = 45, zone.shape = 3, zone.radius = 0.25f;
        zone.life = {0.8f, 1.2f}, zone.speed = {0.01f, 0.04f}, zone.size = {0.03f, 0.05f};
        zone.from = Alpha(light, "CC"), zone.to = Alpha(colour, "00"), zone.gravity = -0.03f;
        zone.endSize = 0.6f, zone.seed = seed++;
        Add(out, Effect("BasicZone" + word, zone));
    }

    Burst fire;
    fire.count = 80, fire.life = {0.3f, 0.7f}, fire.speed = {1.2f, 3.2f},
    fire.size = {0.06f, 0.12f};
    fire.from = "#FFE27A", fire.to = "#E4572E00", fire.drag = 2.5f, fire.gravity = -0.15f;
    fire.radius = 0.05f, fire.seed = seed++;
    Burst smoke;
    smoke.count = 22, smoke.life = {0.6f, 1.0f}, smoke.speed = {0.2f, 0.7f},
    smoke.size = {0.12f, 0.22f};
    smoke.from = "#4A5060CC", smoke.to = "#2A2F3A00", smoke.endSize = 2.2f, smoke.gravity = -0.08f;
    // Not additive like the fire: added light can only brighten what lies behind it, so dark smoke
    // would hardly show.
    smoke.blend = 1, smoke.seed = seed++;
    Burst boom;
    // The same single-particle flash as in the hits, growing from 0.5 to 1.0.
    boom.count = 1, boom.life = {0.16f, 0.16f}, boom.speed = {0, 0}, boom.size = {0.5f, 0.5f};
    boom.from = "#FFFFFFF0", boom.to = "#FFB62700", boom.endSize = 2.0f, boom.seed = seed++;
    Add(out, Effect("explosion", fire, {{"smoke", smoke}, {"flash", boom}}));

    Burst sparkle;
    sparkle.count = 45, sparkle.shape = 1, sparkle.radius = 0.2f, sparkle.life = {0.4f, 0.8f};
    sparkle.speed = {0.4f, 1.4f}, sparkle.size = {0.08f, 0.14f}, sparkle.from = "#FFE27A";
    sparkle.to = "#FFB62700", sparkle.drag = 1.5f, sparkle.seed = seed++;
    Burst halo;
    halo.count = 50, halo.shape = 3, halo.radius = 0.4f, halo.life = {0.3f, 0.5f};
    halo.speed = {0.6f, 1.0f}, halo.size = {0.06f, 0.1f}, halo.from = "#FFFFFF";
    halo.to = "#FFB62700", halo.seed = seed++;
    Add(out, Effect("chuchang", sparkle, {{"halo", halo}}));

    // A burst has one starting colour, so each confetti colour needs a burst of its own: five
    // children with 40 particles each.
    std::vector<std::pair<std::string, Burst>> confetti;
    const char* colours[] = {"#FFB627", "#3CB371", "#3A7BD5", "#FF00FF", "#E4572E"};
    for (int i = 0; i < 5; ++i) {
        Burst b;
        b.count = 40, b.shape = 1, b.radius = 0.05f, b.life = {0.6f, 1.0f}, b.speed = {1.5f, 3.2f};
        b.size = {0.04f, 0.07f}, b.from = colours[i], b.to = Alpha(colours[i], "00");
        b.gravity = 0.7f, b.drag = 1.2f, b.endSize = 0.8f, b.seed = seed++;
        confetti.push_back({"confetti" + std::to_string(i), b});
    }
    Burst star;
    // The star is the main burst on the root, and grows from 0.6 to 1.5 in 0.3 seconds.
    star.count = 1, star.life = {0.3f, 0.3f}, star.speed = {0, 0}, star.size = {0.6f, 0.6f};
    star.from = "#FFFFFFE0", star.to = "#FFB62700", star.endSize = 2.5f, star.seed = seed++;
    Add(out, Effect("blasbow", star, confetti));
    return true;
}

// Adds one asset, or returns false before adding anything when the radius is of the wrong type or
// outside the open range 0 to 5.
bool GenerateTuoluoBomb(const GeneratorInput& in, std::vector<GeneratedAsset>& out,
                        std::string* error) {
    float blast = 0.45f;
    try {
        blast = in.params.value("blastRadius", blast);
    } catch (const std::exception& e) {
        *error = std::string("bad bomb settings: ") + e.what();
        return false;
    }
    if (!(blast > 0 && blast < 5)) {
        *error = "blastRadius out of range (0-5)";
        return false;
    }
    Json root = prefab::Object("item_bomb");
    // The solid sphere is centred as high as its radius, 0.06, so the object's origin is at the
    // point where the bomb touches the ground.
    root["components"] =
        Json::array({{{"type", "Rigidbody"}, {"mass", 1}, {"freezeRotation", true}},
                     {{"type", "SphereCollider"}, {"center", {0, 0.06, 0}}, {"radius", 0.06}},
                     {{"type", "Item_Bomb"}}});
    auto at = [](float x, float y, float z, float s) {
        Pose p;
        p.x = x, p.y = y, p.z = z, p.sx = p.sy = p.sz = s;
        return p;
    };
    // A diameter of 0.12 matches the collider's radius of 0.06.
    root["children"].push_back(
        prefab::Shape("body", "Sphere", at(0, 0.06f, 0, 0.12f), {"#1B1B1B", 0.8f}));
    // The torus primitive's 0.4 radius scaled by 0.155 gives 0.062, so the band just clears the
    // body's 0.06. The separate height scale makes its tube 0.02 in radius vertically.
    Pose band = at(0, 0.06f, 0, 0.155f);
    band.sy = 0.2f;
    root["children"].push_back(prefab::Shape("band", "Torus", band, {"#E4572E", 0.6f, "#5A1A0A"}));
    Pose cap = at(0, 0.122f, 0, 1);
    cap.sx = cap.sz = 0.04f, cap.sy = 0.02f;
    root["children"].push_back(prefab::Shape("cap", "Cylinder", cap, {"#C9D1DE", 0.9f}));
    // Leans 20 degrees towards +X. Half its length of 0.04 along that direction puts the tip near
    // (0.015, 0.164), which is where the spark below is placed; move the two together.
    Pose fuse = at(0.008f, 0.145f, 0, 1);
    fuse.sx = fuse.sz = 0.012f, fuse.sy = 0.04f, fuse.rz = -20;
    root["children"].push_back(prefab::Shape("fuse", "Cylinder", fuse, {"#C8A165", 0.2f}));
    Json spark = prefab::Object("spark", at(0.016f, 0.168f, 0, 1));
    Burst fizz;
    // Burns continuously, with a seed of its own outside the effects' counter.
    fizz.loop = true, fizz.count = 0, fizz.rate = 60, fizz.life = {0.15f, 0.3f},
    fizz.speed = {0.2f, 0.6f};
    fizz.size = {0.015f, 0.03f}, fizz.from = "#FFE27A", fizz.to = "#E4572E00", fizz.gravity = 0.3f;
    fizz.radius = 0.005f, fizz.seed = 99;
    spark["components"].push_back(Particles(fizz));
    root["children"].push_back(std::move(spark));
    // The trigger is on a child, apart from the root's solid collider: it reports what enters the
    // blast radius without pushing it away.
    Json zone = prefab::Object("blast");
    zone["components"].push_back({{"type", "SphereCollider"},
                                  {"isTrigger", true},
                                  {"center", {0, 0.06, 0}},
                                  {"radius", blast}});
    // Above the arenas' painted floor discs (the highest sits at 0.008), which it would
    // otherwise fight for depth.
    Pose mark = at(0, 0.012f, 0, 2 * blast);
    // The disc is flat, so only its width follows the blast: radius 0.45 gives a scale of 0.9
    // across, and the height scale goes back to 1.
    mark.sy = 1;
    Json ring = prefab::Shape("mark", "Disc", mark, {"#E4572E40", 0, "#000000", true}, false);
    // Relies on prefab::Shape placing the component with the material second; if that order
    // changes, this index must follow.
    ring["components"][1]["material"]["blend"] = 1;
    zone["children"].push_back(std::move(ring));
    root["children"].push_back(std::move(zone));
    out.push_back({"item_bomb", "item_bomb.prefab.json", "Prefab", root.dump(1), Json::object()});
    return true;
}

} // namespace resbuild
