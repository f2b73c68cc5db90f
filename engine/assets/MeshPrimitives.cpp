/*
 * Generates the vertices and triangles of the primitive shapes. Sphere, Cylinder, Cone, Torus and
 * Capsule hand a profile to Lathe, which turns it around the Y axis; Cap supplies flat ends and
 * the whole of Disc, while Box, Plane and Quad place their corners directly. Sides, caps and box
 * faces have vertices of their own, so hard edges keep separate normals. Create builds a fresh
 * mesh with default dimensions, and Shared keeps one such mesh per type.
 */
#include "engine/assets/MeshPrimitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include <glm/gtc/constants.hpp>

namespace engine::MeshPrimitives {

namespace {

constexpr float kPi = glm::pi<float>();

std::shared_ptr<Mesh> NewMesh(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    return m;
}

// Grows the three arrays together so they stay equally long, and returns the new vertex's index
// for wiring triangles.
uint32_t AddVertex(Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(uv);
    return uint32_t(m.vertices.size() - 1);
}

void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// One point of a profile turned around the Y axis: distance from the axis, height, and the
// normal in the (radial, up) plane. Profiles run counter-clockwise in that plane (upwards on
// their outer side), which makes the lathe's triangles face outward.
struct ProfilePoint {
    float radius, y, normalRadial, normalY;
};

// Appends one row of segments + 1 vertices per profile point, then joins neighbouring rows with
// two triangles per segment. Indices start from the current vertex count, so the mesh may already
// hold other parts.
void Lathe(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    const uint32_t base = uint32_t(m.vertices.size());
    const int rows = int(profile.size());
    for (int i = 0; i < rows; ++i) {
        const auto& p = profile[size_t(i)];
        float v = rows > 1 ? float(i) / float(rows - 1) : 0;
        // The last column repeats the first one's position with u = 1, so the texture does not run
        // backwards across the closing strip.
        for (int j = 0; j <= segments; ++j) {
            float t = 2 * kPi * float(j) / float(segments);
            float c = std::cos(t), s = std::sin(t);
            // In float, the sine of a full turn is not exactly 0, which would leave a hairline
            // crack.
            if (j == segments) c = 1, s = 0; // the seam shares exact positions
            glm::vec3 n =
                glm::normalize(glm::vec3(p.normalRadial * c, p.normalY, p.normalRadial * s));
            AddVertex(m, {p.radius * c, p.y, p.radius * s}, n, {float(j) / float(segments), v});
        }
    }
    const uint32_t stride = uint32_t(segments + 1);
    for (int i = 0; i + 1 < rows; ++i) {
        // At a pole the whole row sits in one point, so one triangle of each pair would have no
        // area and is left out. The test is exact: a profile must give its poles a radius of
        // exactly 0.
        bool lowPole = profile[size_t(i)].radius == 0;
        bool highPole = profile[size_t(i + 1)].radius == 0;
        for (int j = 0; j < segments; ++j) {
            // With 4 segments the stride is 5, so row 1, column 2 has a = 7 and b = 12, giving
            // triangles 7, 12, 8 and 12, 13, 8.
            uint32_t a = base + uint32_t(i) * stride + uint32_t(j);
            uint32_t b = a + stride; // one row up
            if (!lowPole) AddTriangle(m, a, b, a + 1);
            if (!highPole) AddTriangle(m, b, b + 1, a + 1);
        }
    }
}

// A flat circle at height Y facing up (+Y) or down.
void Cap(Mesh& m, float radius, float y, bool up, int segments) {
    glm::vec3 n(0, up ? 1 : -1, 0);
    uint32_t centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = uint32_t(m.vertices.size());
    // Same angles and seam rule as in Lathe, so the rim meets a side of equal radius and segment
    // count at identical positions.
    for (int j = 0; j <= segments; ++j) {
        float t = 2 * kPi * float(j) / float(segments);
        float c = std::cos(t), s = std::sin(t);
        if (j == segments) c = 1, s = 0;
        AddVertex(m, {radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int j = 0; j < segments; ++j) {
        uint32_t a = first + uint32_t(j);
        // Angles run from +X towards +Z, and the cross product of those axes is -Y; an upward cap
        // therefore swaps the order.
        if (up)
            AddTriangle(m, centre, a + 1, a);
        else
            AddTriangle(m, centre, a, a + 1);
    }
}

int AtLeast(int value, int minimum) {
    return std::max(value, minimum);
}

} // namespace

std::shared_ptr<Mesh> Box(glm::vec3 size) {
    auto m = NewMesh("Box");
    glm::vec3 h = size * 0.5f;
    // Face normal, then two in-face axes with cross(u, v) == normal.
    const std::array<std::array<glm::vec3, 3>, 6> faces = {{
        {glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)},
        {glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)},
        {glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, -1)},
        {glm::vec3(0, -1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)},
        {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)},
        {glm::vec3(0, 0, -1), glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0)},
    }};
    for (auto& f : faces) {
        // For size (2, 4, 6) the half size is (1, 2, 3), and the first face has c = (1, 0, 0), u =
        // (0, 0, -3), v = (0, 2, 0), so its first corner is (1, -2, 3).
        glm::vec3 c = f[0] * h, u = f[1] * h, v = f[2] * h;
        uint32_t a = AddVertex(*m, c - u - v, f[0], {0, 0});
        AddVertex(*m, c + u - v, f[0], {1, 0});
        AddVertex(*m, c + u + v, f[0], {1, 1});
        AddVertex(*m, c - u + v, f[0], {0, 1});
        AddTriangle(*m, a, a + 1, a + 2);
        AddTriangle(*m, a, a + 2, a + 3);
    }
    return m;
}

// The profile climbs from the bottom pole to the top one; two rings are the least that leave an
// equator between them.
std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings) {
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 2);
    auto m = NewMesh("Sphere");
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        float phi = kPi * float(i) / float(rings);
        // The sine of pi in float is not exactly 0, and Lathe would then miss the top pole.
        float s = i == 0 || i == rings ? 0 : std::sin(phi);
        float c = -std::cos(phi);
        profile.push_back({radius * s, radius * c, s, c});
    }
    Lathe(*m, profile, segments);
    return m;
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
    segments = AtLeast(segments, 3);
    auto m = NewMesh("Cylinder");
    float h = height * 0.5f;
    Lathe(*m, {{radius, -h, 1, 0}, {radius, h, 1, 0}}, segments);
    Cap(*m, radius, h, true, segments);
    Cap(*m, radius, -h, false, segments);
    return m;
}

std::shared_ptr<Mesh> Cone(float radius, float height, int segments) {
    segments = AtLeast(segments, 3);
    auto m = NewMesh("Cone");
    float h = height * 0.5f;
    float len = std::sqrt(height * height + radius * radius);
    // The side runs along (-radius, height), so (height, radius) is perpendicular to it. Radius 3
    // and height 4 give a length of 5 and the normal (0.8, 0.6). A cone of no size falls back to a
    // horizontal normal instead of dividing by zero.
    float nr = len > 0 ? height / len : 1, ny = len > 0 ? radius / len : 0;
    Lathe(*m, {{radius, -h, nr, ny}, {0, h, nr, ny}}, segments);
    Cap(*m, radius, -h, false, segments);
    return m;
}

std::shared_ptr<Mesh> Disc(float radius, int segments) {
    auto m = NewMesh("Disc");
    Cap(*m, radius, 0, true, AtLeast(segments, 3));
    return m;
}

std::shared_ptr<Mesh> Torus(float majorRadius, float minorRadius, int majorSegments,
                            int minorSegments) {
    majorSegments = AtLeast(majorSegments, 3);
    minorSegments = AtLeast(minorSegments, 3);
    auto m = NewMesh("Torus");
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= minorSegments; ++i) {
        float phi = 2 * kPi * float(i) / float(minorSegments);
        // The last point repeats the first exactly, which closes the tube while v still reaches 1.
        float c = i == minorSegments ? 1 : std::cos(phi);
        float s = i == minorSegments ? 0 : std::sin(phi);
        profile.push_back({majorRadius + minorRadius * c, minorRadius * s, c, s});
    }
    Lathe(*m, profile, majorSegments);
    return m;
}

std::shared_ptr<Mesh> Plane(float width, float depth, int subdivisions) {
    int n = AtLeast(subdivisions, 1);
    auto m = NewMesh("Plane");
    for (int iz = 0; iz <= n; ++iz) {
        for (int ix = 0; ix <= n; ++ix) {
            float u = float(ix) / float(n), v = float(iz) / float(n);
            AddVertex(*m, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
        }
    }
    const uint32_t stride = uint32_t(n + 1);
    for (int iz = 0; iz < n; ++iz) {
        for (int ix = 0; ix < n; ++ix) {
            uint32_t a = uint32_t(iz) * stride + uint32_t(ix);
            // Edges towards +Z and then +X have a cross product of +Y, so both triangles face up.
            // Two subdivisions give 9 vertices and 8 triangles.
            AddTriangle(*m, a, a + stride, a + 1);
            AddTriangle(*m, a + 1, a + stride, a + stride + 1);
        }
    }
    return m;
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int segments, int rings) {
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 1);
    auto m = NewMesh("Capsule");
    // Half the length of the straight wall. Radius 0.5 and height 2 give 0.5, with the poles at -1
    // and 1. A height below the diameter gives 0, so the result is a sphere of the full radius.
    float straight = std::max(0.0f, height * 0.5f - radius);
    std::vector<ProfilePoint> profile;
    for (int half = 0; half < 2; ++half) {
        float centre = half == 0 ? -straight : straight;
        for (int k = 0; k <= rings; ++k) {
            // The lower half covers angles 0 to pi/2 and the upper one pi/2 to pi; Lathe forms the
            // wall between the two equator rows.
            float phi = kPi * 0.5f * (float(half) + float(k) / float(rings));
            bool pole = (half == 0 && k == 0) || (half == 1 && k == rings);
            float s = pole ? 0 : std::sin(phi), c = -std::cos(phi);
            // Exact values keep the wall vertical and its normals level, where the cosine of pi/2
            // would leave a small remainder.
            if (half == 0 && k == rings) s = 1, c = 0;
            if (half == 1 && k == 0) {
                // A second equator would add a strip of triangles without area.
                if (straight == 0) continue; // the two equators coincide
                s = 1, c = 0;
            }
            profile.push_back({radius * s, centre + radius * c, s, c});
        }
    }
    Lathe(*m, profile, segments);
    return m;
}

std::shared_ptr<Mesh> Quad(float width, float height) {
    auto m = NewMesh("Quad");
    float w = width * 0.5f, h = height * 0.5f;
    glm::vec3 n(0, 0, -1);
    AddVertex(*m, {-w, -h, 0}, n, {0, 0});
    AddVertex(*m, {w, -h, 0}, n, {1, 0});
    AddVertex(*m, {w, h, 0}, n, {1, 1});
    AddVertex(*m, {-w, h, 0}, n, {0, 1});
    // Going up first and then right winds the triangles towards -Z, matching the normal.
    AddTriangle(*m, 0, 3, 1);
    AddTriangle(*m, 1, 3, 2);
    return m;
}

namespace {
// The order must follow PrimitiveType, because names and values are converted by position. The
// length also sizes the cache in Shared, so a new type needs an entry here as well as a case in
// Create.
constexpr std::array<const char*, 9> kNames = {"Box",   "Sphere", "Cylinder", "Cone", "Disc",
                                               "Torus", "Plane",  "Capsule",  "Quad"};
} // namespace

std::shared_ptr<Mesh> Create(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Box:
        return Box();
    case PrimitiveType::Sphere:
        return Sphere();
    case PrimitiveType::Cylinder:
        return Cylinder();
    case PrimitiveType::Cone:
        return Cone();
    case PrimitiveType::Disc:
        return Disc();
    case PrimitiveType::Torus:
        return Torus();
    case PrimitiveType::Plane:
        return Plane();
    case PrimitiveType::Capsule:
        return Capsule();
    case PrimitiveType::Quad:
        return Quad();
    }
    return Box();
}

std::shared_ptr<Mesh> Shared(PrimitiveType type) {
    static std::mutex mutex;
    static std::array<std::shared_ptr<Mesh>, kNames.size()> cache;
    // Held while building too, so threads asking for the same type at once get the same mesh.
    std::lock_guard lock(mutex);
    auto& slot = cache[size_t(type)];
    if (!slot) slot = Create(type);
    return slot;
}

bool PrimitiveFromName(std::string_view name, PrimitiveType* type) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) {
            // TYPE may be null when only the name is being tested; a failed lookup leaves it
            // unchanged.
            if (type) *type = PrimitiveType(i);
            return true;
        }
    }
    return false;
}

const char* PrimitiveName(PrimitiveType type) {
    size_t i = size_t(type);
    // Values outside the table read as "Box", the same fallback that Create uses.
    return i < kNames.size() ? kNames[i] : "Box";
}

} // namespace engine::MeshPrimitives
