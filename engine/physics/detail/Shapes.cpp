// Bullet shapes from collider descriptions, built for the collider's world scale.
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/assets/Mesh.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::BuiltShape;
using physics_detail::ColliderRecord;
using physics_detail::ToBt;

namespace {

// Turns a collider's description and world scale into a Bullet shape, with a volume beside it.
// BuildShape picks the shape by type and hands meshes to BuildMesh, which makes either a convex
// hull or a triangle mesh. Scale is baked into the dimensions or vertices, so a new scale needs a
// new shape. Sizes of the round and box shapes are floored at a tiny minimum, so a zero scale
// still yields a usable shape. A mesh without usable data leaves the record with no shape at all.
constexpr float kMinSize = 1e-4f;
constexpr float kPi = std::numbers::pi_v<float>;

// Bullet keeps a margin inside boxes and cylinders; a thin one needs a thinner margin or its
// inner core would turn inside out.
void FitMargin(btConvexInternalShape* shape, float smallestHalf) {
    // A smallest half size of 0.05 gets a margin of 0.01; from 0.2 upwards the cap of 0.04
    // applies.
    shape->setMargin(std::min(0.04f, 0.2f * smallestHalf));
}

float Largest(glm::vec3 v) {
    return std::max({v.x, v.y, v.z});
}

// Radius scale and length scale of a round shape along AXIS.
void AxisScale(glm::vec3 s, int axis, float& radial, float& along) {
    // A round shape cannot become elliptical, so the larger cross scale wins: scale (2, 3, 4)
    // along axis 1 gives along 3 and radial 4.
    along = s[axis];
    radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
}

void BuildMesh(const ColliderShape& d, glm::vec3 signedScale, bool hull, const Collider* c,
               BuiltShape& out) {
    const Mesh* mesh = d.mesh;
    if (!mesh || mesh->vertices.empty() || mesh->indices.size() < 3) {
        Debug::LogWarning("MeshCollider on " + c->gameObject()->name + " has no mesh");
        return;
    }
    out.vertices.reserve(mesh->vertices.size());
    for (auto& v : mesh->vertices)
        out.vertices.push_back(ToBt(v * signedScale));
    glm::vec3 lo = mesh->boundsMin() * signedScale, hi = mesh->boundsMax() * signedScale;
    glm::vec3 extent = glm::abs(hi - lo);
    // The volume is that of the scaled bounding box, an estimate rather than the mesh's true
    // volume. A flat mesh gets a minimal thickness, so the product does not drop to zero.
    out.volume =
        std::max(extent.x, kMinSize) * std::max(extent.y, kMinSize) * std::max(extent.z, kMinSize);
    if (hull) {
        // Contacts between hulls are steady only with a real margin; the hull is shrunk by
        // the margin first so that its rounded surface still passes through the vertices.
        float margin = std::min(0.04f, 0.1f * std::min({extent.x, extent.y, extent.z}));
        btConvexHullComputer computer;
        // Returns how far the faces were really moved in, which may be less than asked because the
        // shrink is also limited to a quarter of the hull's inner radius. That amount, not the
        // requested margin, becomes the shape's margin, so the two cancel out.
        float shrunk =
            computer.compute(reinterpret_cast<const btScalar*>(out.vertices.data()),
                             int(sizeof(btVector3)), int(out.vertices.size()), margin, 0.25f);
        auto shape = std::make_unique<btConvexHullShape>();
        if (shrunk > 0 && computer.vertices.size() >= 4) {
            for (int i = 0; i < computer.vertices.size(); ++i)
                shape->addPoint(computer.vertices[i], false);
        } else {
            // Flat or degenerate input gives no solid hull to shrink, so the raw points are used
            // with a very thin margin.
            for (auto& v : out.vertices)
                shape->addPoint(v, false);
            shrunk = 0.001f;
        }
        shape->setMargin(shrunk);
        // The points were added without updating the bounds, and the bounds include the margin, so
        // this runs once, after both are set.
        shape->recalcLocalAabb();
        out.shape = std::move(shape);
        return;
    }
    // A mirroring scale turns the faces inside out; swap the winding back.
    bool mirrored = signedScale.x * signedScale.y * signedScale.z < 0;
    size_t count = mesh->vertices.size();
    // Leftover indices that do not fill a triangle are ignored, and a triangle naming a vertex
    // that does not exist is dropped, as Bullet would read past the array.
    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
        uint32_t a = mesh->indices[t], b = mesh->indices[t + 1], cc = mesh->indices[t + 2];
        if (a >= count || b >= count || cc >= count) continue;
        if (mirrored) std::swap(b, cc);
        out.indices.push_back(int(a));
        out.indices.push_back(int(b));
        out.indices.push_back(int(cc));
    }
    if (out.indices.empty()) {
        Debug::LogWarning("MeshCollider on " + c->gameObject()->name + " has no valid triangles");
        out.vertices.clear();
        return;
    }
    // Bullet keeps pointers into these two vectors instead of copying them. They must be complete
    // by now and must not grow afterwards; moving the BuiltShape is fine, since a moved vector
    // keeps its buffer.
    out.meshArrays = std::make_unique<btTriangleIndexVertexArray>(
        int(out.indices.size() / 3), out.indices.data(), int(3 * sizeof(int)),
        int(out.vertices.size()), reinterpret_cast<btScalar*>(out.vertices.data()),
        int(sizeof(btVector3)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(out.meshArrays.get(), true, true);
    // Edge data lets contacts on edges shared by two triangles be corrected, so that bodies do not
    // catch on the seams of a flat surface. The shape keeps a pointer to this map, so both are
    // stored together.
    out.edgeInfo = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(shape.get(), out.edgeInfo.get());
    out.shape = std::move(shape);
    out.concave = true;
}

} // namespace

void PhysicsWorld::BuildShape(ColliderRecord* r) {
    Collider* c = r->collider;
    ColliderShape d = c->shape();
    // The sign matters only to meshes, which can be mirrored; the other shapes are symmetric and
    // use the absolute scale.
    glm::vec3 lossy = c->transform()->lossyScale();
    glm::vec3 s = glm::abs(lossy);
    BuiltShape out;
    switch (d.type) {
    case ColliderShape::Type::Sphere: {
        float radius = std::max(std::abs(d.radius) * Largest(s), kMinSize);
        out.shape = std::make_unique<btSphereShape>(radius);
        out.volume = 4.0f / 3.0f * kPi * radius * radius * radius;
        break;
    }
    case ColliderShape::Type::Box: {
        glm::vec3 half = glm::max(glm::abs(d.size) * s * 0.5f, glm::vec3(kMinSize));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        FitMargin(box.get(), std::min({half.x, half.y, half.z}));
        out.shape = std::move(box);
        out.volume = 8 * half.x * half.y * half.z;
        break;
    }
    case ColliderShape::Type::Capsule: {
        int axis = std::clamp(d.direction, 0, 2);
        float radial, along;
        AxisScale(s, axis, radial, along);
        float radius = std::max(std::abs(d.radius) * radial, kMinSize);
        // The collider's height includes both caps, while Bullet wants only the part between them:
        // height 2 with radius 0.5 gives 1. A height that is too short gives 0, a sphere.
        float straight = std::max(std::abs(d.height) * along - 2 * radius, 0.0f);
        if (axis == 0)
            out.shape = std::make_unique<btCapsuleShapeX>(radius, straight);
        else if (axis == 1)
            out.shape = std::make_unique<btCapsuleShape>(radius, straight);
        else
            out.shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
        out.volume =
            kPi * radius * radius * straight + 4.0f / 3.0f * kPi * radius * radius * radius;
        break;
    }
    case ColliderShape::Type::Cylinder: {
        int axis = std::clamp(d.direction, 0, 2);
        float radial, along;
        AxisScale(s, axis, radial, along);
        float radius = std::max(std::abs(d.radius) * radial, kMinSize);
        float half = std::max(std::abs(d.height) * along * 0.5f, kMinSize);
        // Bullet takes half extents here: the radius on the two cross axes and half the height
        // along the axis.
        glm::vec3 extents(radius);
        extents[axis] = half;
        std::unique_ptr<btCylinderShape> cyl;
        if (axis == 0)
            cyl = std::make_unique<btCylinderShapeX>(ToBt(extents));
        else if (axis == 1)
            cyl = std::make_unique<btCylinderShape>(ToBt(extents));
        else
            cyl = std::make_unique<btCylinderShapeZ>(ToBt(extents));
        FitMargin(cyl.get(), std::min(radius, half));
        out.shape = std::move(cyl);
        out.volume = kPi * radius * radius * 2 * half;
        break;
    }
    case ColliderShape::Type::Mesh: {
        BodyRecord* b = r->body;
        // Reads the record's body, so the collider must be attached to it before its shape is
        // built. Bullet's triangle mesh shape is meant for objects that do not move dynamically,
        // hence the hull for a non-kinematic body.
        bool movable = b && b->kind == BodyRecord::Kind::Rigid && !b->rigidbody->isKinematic;
        bool hull = d.convex || movable || r->trigger;
        if (hull && !d.convex)
            Debug::LogWarning("MeshCollider on " + c->gameObject()->name +
                              " moves with a rigid body or is a trigger; using its convex hull");
        BuildMesh(d, lossy, hull, c, out);
        break;
    }
    }
    // Leads from a Bullet shape back to its collider record; a mesh that failed to build has no
    // shape to mark.
    if (out.shape) out.shape->setUserPointer(r);
    // The shape is the first member, so the old one is destroyed before the vertex and index data
    // it points into is replaced.
    r->built = std::move(out);
    r->desc = d;
    r->scale = lossy;
}

} // namespace engine
