/*
 * Checks generated meshes by geometry instead of by stored vertex lists. Closed shapes go through
 * SignedVolume and Watertight, which together catch holes, flipped triangles and wrong sizes; flat
 * shapes are measured by the area they turn towards one side. The remaining tests cover normals,
 * names, the sharing of meshes and arguments too small to tessellate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/constants.hpp>

#include "engine/assets/MeshPrimitives.h"

using namespace engine;

namespace {

constexpr float kPi = glm::pi<float>();

// Signed volume by the divergence theorem: positive only when every triangle faces outward,
// and close to the analytic volume only when the surface has no holes.
double SignedVolume(const Mesh& m) {
    // Each triangle forms a tetrahedron with the origin, whose signed volume is a . (b x c) / 6.
    // The corners (1,0,0), (0,1,0), (0,0,1) add 1/6; swapping two of them would subtract it.
    double v = 0;
    // Written as t + 2 < size because size() is unsigned: size() - 2 would wrap around on an empty
    // list.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        glm::dvec3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]],
                   c = m.vertices[m.indices[t + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

// Every edge (by rounded position) is used once in each direction: the surface is closed
// and consistently wound.
bool Watertight(const Mesh& m) {
    // Vertices may repeat a position with another normal or texture coordinate, so edges are
    // matched by place and not by index. Rounding to 1e-4 units also absorbs float noise: 0.5
    // becomes 5000.
    auto key = [](glm::vec3 p) {
        return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4),
                               std::lround(p.z * 1e4));
    };
    using Key = decltype(key(glm::vec3()));
    std::map<std::pair<Key, Key>, int> edges;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            auto a = key(m.vertices[m.indices[t + size_t(e)]]);
            auto b = key(m.vertices[m.indices[t + size_t((e + 1) % 3)]]);
            if (a == b) return false; // degenerate
            edges[{a, b}]++;
        }
    }
    for (auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        // A count of 2 means two triangles run along the edge the same way, so one is flipped or
        // doubled. A missing reverse edge is the rim of a hole.
        if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
    }
    return true;
}

struct ClosedCase {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    double volume;
    double tolerance; // relative; tessellated curves fall a little short
    glm::vec3 extent; // expected bounds size
};

} // namespace

TEST(MeshPrimitives, ClosedShapesAreWatertightOutwardAndSized) {
    const double r = 0.5, h = 1;
    // The volumes are the textbook formulas. A capsule's height includes its caps: height 2 with
    // radius 0.5 leaves a cylinder of length 1 plus one whole sphere, and height 1 leaves the
    // sphere alone. The torus is 2 * (0.4 + 0.1) = 1 wide and 2 * 0.1 = 0.2 high.
    std::vector<ClosedCase> cases = {
        {"Box", MeshPrimitives::Box({1, 2, 3}), 6.0, 1e-6, {1, 2, 3}},
        {"Sphere", MeshPrimitives::Sphere(0.5f), 4.0 / 3.0 * kPi * r * r * r, 0.03, {1, 1, 1}},
        {"Cylinder", MeshPrimitives::Cylinder(0.5f, 1), kPi * r * r * h, 0.01, {1, 1, 1}},
        {"Cone", MeshPrimitives::Cone(0.5f, 1), kPi * r * r * h / 3, 0.01, {1, 1, 1}},
        {"Torus",
         MeshPrimitives::Torus(0.4f, 0.1f),
         2 * kPi * kPi * 0.4 * 0.1 * 0.1,
         0.03,
         {1, 0.2f, 1}},
        {"Capsule",
         MeshPrimitives::Capsule(0.5f, 2),
         kPi * r * r * 1 + 4.0 / 3.0 * kPi * r * r * r,
         0.03,
         {1, 2, 1}},
        {"ShortCapsule",
         MeshPrimitives::Capsule(0.5f, 1),
         4.0 / 3.0 * kPi * r * r * r,
         0.03,
         {1, 1, 1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh& m = *c.mesh;
        // An empty mesh has no edges and would pass Watertight, so it is ruled out first.
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.normals.size(), m.vertices.size());
        ASSERT_EQ(m.uv.size(), m.vertices.size());
        for (uint32_t i : m.indices)
            ASSERT_LT(i, m.vertices.size());
        EXPECT_TRUE(Watertight(m));
        double v = SignedVolume(m);
        EXPECT_GT(v, 0);
        EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
        glm::vec3 size = m.boundsMax() - m.boundsMin();
        EXPECT_NEAR(size.x, c.extent.x, 1e-4);
        EXPECT_NEAR(size.y, c.extent.y, 1e-4);
        EXPECT_NEAR(size.z, c.extent.z, 1e-4);
        glm::vec3 centre = (m.boundsMax() + m.boundsMin()) * 0.5f;
        EXPECT_NEAR(glm::length(centre), 0, 1e-4);
    }
}

TEST(MeshPrimitives, NormalsAreUnitAndAgreeWithWinding) {
    // Walks the enum values from 0 through Quad; a primitive placed after Quad would not be
    // covered.
    for (int t = 0; t <= int(PrimitiveType::Quad); ++t) {
        auto type = PrimitiveType(t);
        SCOPED_TRACE(MeshPrimitives::PrimitiveName(type));
        auto m = MeshPrimitives::Create(type);
        for (auto& n : m->normals)
            ASSERT_NEAR(glm::length(n), 1, 1e-4);
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            uint32_t a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
            glm::vec3 face =
                glm::cross(m->vertices[b] - m->vertices[a], m->vertices[c] - m->vertices[a]);
            glm::vec3 smooth = m->normals[a] + m->normals[b] + m->normals[c];
            // The cross product's length does not matter here, only the side it points to. A
            // triangle without area gives 0 and fails too.
            ASSERT_GT(glm::dot(face, smooth), 0) << "triangle " << i / 3;
        }
    }
}

TEST(MeshPrimitives, FlatShapesFaceTheirSideWithFullTextureRange) {
    struct Case {
        std::shared_ptr<Mesh> mesh;
        glm::vec3 facing;
        double area;
    };
    // The disc is a polygon inside its circle, so its expected area is set slightly below pi * r *
    // r.
    std::vector<Case> cases = {
        {MeshPrimitives::Plane(2, 4, 3), {0, 1, 0}, 8.0},
        {MeshPrimitives::Disc(0.5f, 64), {0, 1, 0}, kPi * 0.25 * 0.995},
        {MeshPrimitives::Quad(1, 2), {0, 0, -1}, 2.0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.mesh->name);
        double area = 0;
        for (size_t i = 0; i + 2 < c.mesh->indices.size(); i += 3) {
            auto& v = c.mesh->vertices;
            auto& ix = c.mesh->indices;
            glm::vec3 n = glm::cross(v[ix[i + 1]] - v[ix[i]], v[ix[i + 2]] - v[ix[i]]);
            // Half the cross product is the triangle's area along its normal. Taking its dot
            // product with the facing makes a triangle turned the wrong way subtract, so the sum
            // also checks the winding.
            area += 0.5 * glm::dot(n, c.facing);
        }
        EXPECT_NEAR(area, c.area, c.area * 0.01);
        // Both start at the opposite end of the range, so the coordinates themselves have to reach
        // 0 and 1. Values outside that range fail as well.
        glm::vec2 lo(1), hi(0);
        for (auto& uv : c.mesh->uv)
            lo = glm::min(lo, uv), hi = glm::max(hi, uv);
        EXPECT_NEAR(lo.x, 0, 1e-4);
        EXPECT_NEAR(lo.y, 0, 1e-4);
        EXPECT_NEAR(hi.x, 1, 1e-4);
        EXPECT_NEAR(hi.y, 1, 1e-4);
    }
}

TEST(MeshPrimitives, NamesRoundTripAndSharedMeshesAreReused) {
    for (int t = 0; t <= int(PrimitiveType::Quad); ++t) {
        PrimitiveType back{};
        ASSERT_TRUE(MeshPrimitives::PrimitiveFromName(
            MeshPrimitives::PrimitiveName(PrimitiveType(t)), &back));
        EXPECT_EQ(int(back), t);
    }
    PrimitiveType unused{};
    EXPECT_FALSE(MeshPrimitives::PrimitiveFromName("box", &unused));
    EXPECT_FALSE(MeshPrimitives::PrimitiveFromName("", &unused));
    // Shared pointers compare by address: Shared must hand out one object, while Create must build
    // a new one per call.
    EXPECT_EQ(MeshPrimitives::Shared(PrimitiveType::Torus),
              MeshPrimitives::Shared(PrimitiveType::Torus));
    EXPECT_NE(MeshPrimitives::Create(PrimitiveType::Torus),
              MeshPrimitives::Create(PrimitiveType::Torus));
}

TEST(MeshPrimitives, DegenerateArgumentsStillGiveAValidMesh) {
    auto sphere = MeshPrimitives::Sphere(1, 1, 1); // raised to the minimum tessellation
    EXPECT_TRUE(Watertight(*sphere));
    EXPECT_GT(SignedVolume(*sphere), 0);
    // The zero in the last argument must still leave one quad, that is two triangles.
    auto plane = MeshPrimitives::Plane(1, 1, 0);
    EXPECT_EQ(plane->triangleCount(), 2u);
}
