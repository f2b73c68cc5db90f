/*
 * Keeps an object's pose relative to its parent and derives the world pose from it. Nothing is
 * cached: each world query recurses up the parent chain, so its cost grows with depth. World
 * setters convert to local values and go through the local setters, which call Touch() to raise
 * the version. SetParent also moves the owning pointer between child and root lists, then has
 * Lifecycle activate or deactivate the object if its state changed.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"

namespace engine {

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    // Matrix conversion and the inverses used here expect a unit quaternion, so any length in the
    // input is removed.
    localRotation_ = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    Touch();
}
glm::vec3 Transform::localEulerAngles() const {
    // The angles are derived from the quaternion, so they may differ from the ones set while
    // describing the same rotation.
    return glm::degrees(glm::eulerAngles(localRotation_));
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(glm::quat(glm::radians(degrees)));
}

Transform* Transform::parent() const {
    auto* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? p->transform() : nullptr;
}

glm::mat4 Transform::localToWorldMatrix() const {
    // Applied right to left: scale, rotate, translate. With scale 2, no rotation and position
    // (1,0,0), the local point (1,0,0) becomes (2,0,0), then (3,0,0).
    glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1), localScale_);
    if (auto* p = parent()) return p->localToWorldMatrix() * local;
    return local;
}
glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    if (auto* p = parent()) return p->TransformPoint(localPosition_);
    return localPosition_;
}
glm::quat Transform::rotation() const {
    if (auto* p = parent()) return p->rotation() * localRotation_;
    return localRotation_;
}
glm::vec3 Transform::lossyScale() const {
    // Multiplies per axis up the chain: parent (2,1,1) and child (3,1,1) give (6,1,1). Skew from a
    // rotated child under an uneven scale cannot be expressed in three numbers, so the result is
    // then approximate.
    if (auto* p = parent()) return p->lossyScale() * localScale_;
    return localScale_;
}
glm::vec3 Transform::eulerAngles() const {
    return glm::degrees(glm::eulerAngles(rotation()));
}

void Transform::SetPosition(const glm::vec3& p) {
    if (auto* par = parent())
        SetLocalPosition(par->InverseTransformPoint(p));
    else
        SetLocalPosition(p);
}
void Transform::SetRotation(const glm::quat& q) {
    // Solves parent * local = q for local, hence the inverse on the left; quaternion products do
    // not commute.
    if (auto* par = parent())
        SetLocalRotation(glm::inverse(par->rotation()) * q);
    else
        SetLocalRotation(q);
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(glm::quat(glm::radians(degrees)));
}
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
    // Uses rotation alone, so a direction keeps its length whatever the scale, unlike
    // TransformPoint.
    return rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}
void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
    glm::quat r(glm::radians(eulerDegrees));
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (worldSpace)
        SetRotation(r * rotation());
    else
        SetLocalRotation(localRotation_ * r);
}
void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target at our own position gives no direction, and normalizing it would divide by almost
    // zero; the rotation is left as it was.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // An up vector nearly parallel to the view leaves the roll undefined. Looking straight down
    // with the default up gives a dot product of -1, so +Z is used as up instead.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = {0, 0, 1};
    // quatLookAtLH gives a rotation whose +Z points along DIR (left-handed, like the engine).
    SetRotation(glm::quatLookAtLH(dir, up));
}

int Transform::childCount() const {
    return gameObject() ? int(gameObject()->children().size()) : 0;
}
Transform* Transform::GetChild(int index) const {
    auto& c = gameObject()->children();
    if (index < 0 || index >= int(c.size())) return nullptr;
    return c[index]->transform();
}

namespace {
// The list that owns GO: its parent's children, or the scene's roots. The casts lift the const of
// the accessors so that siblings can be reordered. GO must have a parent or a scene, which callers
// check first.
std::vector<std::unique_ptr<GameObject>>& SiblingList(GameObject* go) {
    if (go->parent())
        return const_cast<std::vector<std::unique_ptr<GameObject>>&>(go->parent()->children());
    return const_cast<std::vector<std::unique_ptr<GameObject>>&>(go->scene()->roots());
}
} // namespace

int Transform::GetSiblingIndex() const {
    auto* go = gameObject();
    if (!go->parent() && !go->scene()) return 0;
    auto& list = SiblingList(go);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == go) return int(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto* go = gameObject();
    if (!go->parent() && !go->scene()) return;
    auto& list = SiblingList(go);
    int from = GetSiblingIndex();
    // Out-of-range values land at the nearest end; SetAsLastSibling relies on this, as 1 << 30 in
    // a list of four becomes 3.
    index = std::clamp(index, 0, int(list.size()) - 1);
    if (from == index) return;
    auto holder = std::move(list[from]);
    list.erase(list.begin() + from);
    // The index is the final place, counted after removal: moving A to 2 in A B C D leaves B C D,
    // then gives B C A D.
    list.insert(list.begin() + index, std::move(holder));
    Touch();
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}
void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent())
        t = t->parent();
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    // The walk starts at this transform, so it counts as a child of itself. SetParent depends on
    // that to refuse making an object its own parent.
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    size_t start = 0;
    // Each round resolves one name: for "a/b" the first looks for "a", then start becomes 2 and
    // the next looks for "b". Among siblings with equal names the first wins, with no return to
    // try the others.
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view seg = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        const Transform* next = nullptr;
        for (auto& child : t->gameObject()->children())
            if (child->name == seg) {
                next = child->transform();
                break;
            }
        t = next;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(t);
}

void Transform::DetachChildren() {
    // Each detached child leaves the list and the rest shift down, so the next one is again at
    // index 0.
    while (childCount() > 0)
        GetChild(0)->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* go = gameObject();
    GameObject* target = newParent ? newParent->gameObject() : nullptr;
    // Already in place. An object with neither parent nor scene passes this test when sent to the
    // root, and is reported below.
    if (target == go->parent() && (target || go->scene())) return;
    if (newParent && newParent->IsChildOf(this)) {
        Debug::LogError("Cannot make " + go->name + " a child of its own descendant");
        return;
    }
    // The world pose and active state must be read before the links change, since both are
    // compared or converted against the old place.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    bool wasActive = go->activeInHierarchy();
    bool wasInScene = go->scene() != nullptr;

    Scene* oldScene = go->scene();
    if (!oldScene && !go->parent_) {
        Debug::LogError("SetParent: " + go->name + " is not in a scene");
        return;
    }
    auto& from = go->parent_ ? go->parent_->children_ : go->scene_->roots_;
    // Owns the object between the two lists; without it the erase would destroy the object, this
    // transform included.
    std::unique_ptr<GameObject> holder;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == go) {
            holder = std::move(*it);
            from.erase(it);
            break;
        }
    if (!holder) {
        Debug::LogError("SetParent: " + go->name + " is not in a scene");
        return;
    }
    go->parent_ = target;
    // The scene pointer is set again only for a root; under a parent it stays null.
    go->scene_ = nullptr;
    if (target) {
        target->children_.push_back(std::move(holder));
    } else {
        // A child taken to the root stays in its scene (a kept object's child stays kept).
        Scene* scene = oldScene ? oldScene : &Engine::Current().activeScene();
        go->scene_ = scene;
        scene->roots_.push_back(std::move(holder));
    }
    if (worldPositionStays) {
        if (newParent) {
            // Re-expresses the saved world pose in the new parent's space. World scale 6 under a
            // parent scale of 2 gives local 3; a zero parent axis gives 0 instead of dividing by
            // zero.
            localPosition_ = newParent->InverseTransformPoint(wp);
            localRotation_ = glm::normalize(glm::inverse(newParent->rotation()) * wr);
            glm::vec3 ps = newParent->lossyScale();
            localScale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                                    ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    Touch();
    bool nowActive = go->activeInHierarchy();
    bool nowInScene = go->scene() != nullptr;
    // Lifecycle hears only of real changes. An active object moved within the scene between active
    // parents triggers neither call, while one moved under an inactive parent is deactivated. This
    // comes last so that callbacks see the finished hierarchy and pose.
    if (nowInScene && (!wasInScene || !wasActive) && nowActive)
        Lifecycle::Activate(go);
    else if (wasInScene && wasActive && !nowActive)
        Lifecycle::Deactivate(go);
}

void Transform::Serialize(PrefabArchive& ar) {
    ar.Field("localPosition", localPosition_);
    if (ar.reading()) {
        glm::vec3 euler{0};
        // Rotation can also be read as Euler angles in degrees. Both forms fill localRotation_,
        // and the quaternion is read second; writing emits only the quaternion.
        if (ar.node().contains("localEulerAngles")) {
            ar.Field("localEulerAngles", euler);
            localRotation_ = glm::quat(glm::radians(euler));
        }
        ar.Field("localRotation", localRotation_);
    } else {
        ar.Field("localRotation", localRotation_);
    }
    ar.Field("localScale", localScale_);
    // The fields were filled without the setters, so the change is announced once here.
    if (ar.reading()) Touch();
}

} // namespace engine
