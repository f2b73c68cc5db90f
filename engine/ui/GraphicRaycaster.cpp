/*
 * Turns a screen position into a list of hit graphics for one canvas. Raycast builds a ray from
 * the canvas's camera, or a straight one when there is none, and Walk carries it depth first
 * through the hierarchy, numbering graphics and collecting hits. The hits are then sorted with the
 * highest number first and appended to the caller's list with the data needed to rank them against
 * other canvases. The component is registered with UISystem while enabled.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentScan.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UISystem.h"

namespace engine {

Canvas* GraphicRaycaster::canvas() const {
    return GetComponent<Canvas>();
}

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

void GraphicRaycaster::OnEnable() {
    UISystem::Current().Register(this);
}
void GraphicRaycaster::OnDisable() {
    // CurrentOrNull allows for the UI system being gone already when this is disabled, where there
    // is nothing left to unregister from.
    if (auto* ui = UISystem::CurrentOrNull()) ui->Unregister(this);
}

namespace {

struct Hit {
    Graphic* graphic;
    int depth;
    float distance;
    glm::vec3 world;
};

struct Walk {
    const GraphicRaycaster* self;
    glm::vec2 point;
    const Camera* camera;
    bool ignoreReversed;
    // The pointer's ray and the view direction, worked out once per raycast.
    Ray ray;
    glm::vec3 view{0, 0, 1};
    glm::vec3 eye{0};
    int depth = 0;
    std::vector<Hit> hits;

    // World matrices and rectangles are carried down the tree, so each node costs one step
    // instead of a walk to the root.
    void Visit(GameObject* go, const glm::mat4& parentMatrix, const Rect& parentRect, bool isRoot) {
        if (!go->activeInHierarchy()) return;
        // One cast per component (the transform, always first, is neither).
        Graphic* graphics[8];
        int graphicCount = 0;
        const auto& comps = go->components();
        for (size_t i = 1; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (c->IsDestroyPending()) continue;
            if (auto* g = dynamic_cast<Graphic*>(c)) {
                if (graphicCount < 8) graphics[graphicCount++] = g;
            } else if (!isRoot) {
                auto* r = dynamic_cast<GraphicRaycaster*>(c);
                // Returning here skips the whole nested subtree, and its graphics use up no depth
                // numbers in this walk. The root is exempt from the test, since it carries this
                // raycaster.
                if (r && r != self && r->isActiveAndEnabled() && r->canvas() &&
                    r->canvas()->isActiveAndEnabled())
                    return; // that canvas answers for itself
            }
        }
        Transform* tr = go->transform();
        auto* rt = dynamic_cast<RectTransform*>(tr);
        // The root takes its full world matrix, which brings in everything above it; descendants
        // only multiply their local matrix onto their parent's.
        glm::mat4 m =
            isRoot ? tr->localToWorldMatrix() : parentMatrix * ui_detail::LocalMatrix(*tr);
        Rect r = rt ? (isRoot ? rt->rect() : rt->RectIn(parentRect)) : Rect();
        bool haveInverse = false;
        glm::mat4 inverse;
        for (int gi = 0; gi < graphicCount; ++gi) {
            Graphic* g = graphics[gi];
            if (!g->enabled()) continue;
            // Counted before the raycastTarget test, so graphics that ignore the pointer still
            // take a number and the order follows the whole walk.
            int d = depth++;
            if (!g->raycastTarget || !rt) continue;
            // Where the ray meets the rectangle's plane, and whether that is inside it.
            glm::vec3 origin(m[3]);
            // The third matrix column is the rectangle's local z axis in world space, which is the
            // plane's normal; normalizing removes its scale.
            glm::vec3 facing = glm::normalize(glm::vec3(m[2]));
            float denom = glm::dot(ray.direction, facing);
            // A ray parallel to the plane never meets it, and the division below would blow up.
            if (std::abs(denom) < 1e-8f) continue;
            // Without a camera the ray starts at z -1000 and points along +z, so an unrotated
            // rectangle at z 0 gives t = 1000 and a world point at z 0.
            float t = glm::dot(origin - ray.origin, facing) / denom;
            if (t < 0 && camera && !camera->orthographic) continue;
            glm::vec3 world = ray.GetPoint(t);
            // The inverse is worked out only once a graphic needs it, then shared by the others on
            // the same object.
            if (!haveInverse) {
                inverse = glm::inverse(m);
                haveInverse = true;
            }
            glm::vec2 local(inverse * glm::vec4(world, 1));
            if (!r.Contains(local)) continue;
            // A facing at right angles to the view or against it counts as reversed.
            if (ignoreReversed && glm::dot(facing, view) <= 0) continue;
            // The filter test walks up the ancestors, so it comes after the cheaper geometric
            // tests.
            if (!g->Raycast(point, camera)) continue;
            // Depth along the view direction, not the length of the ray, so points on a plane
            // parallel to the screen all get the same distance.
            float distance = camera ? glm::dot(world - eye, view) : 0;
            if (camera && !camera->orthographic && distance < 0) continue;
            hits.push_back({g, d, distance, world});
        }
        // Below an object without a RectTransform, children resolve their anchors against an empty
        // rectangle.
        Rect childParent = rt ? r : Rect();
        for (auto& child : go->children())
            Visit(child.get(), m, childParent, false);
    }
};

} // namespace

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
    Canvas* cv = canvas();
    if (!cv || !cv->isActiveAndEnabled()) return;
    Camera* cam = cv->eventCamera();
    // A pointer outside the camera's viewport cannot hit what that camera shows.
    if (cam && !cam->pixelRect().Contains(data.position)) return;
    Walk walk{this, data.position, cam, ignoreReversedGraphics, {}, {0, 0, 1}, {0, 0, 0}, 0, {}};
    if (cam) {
        walk.ray = cam->ScreenPointToRay(data.position);
        walk.view = cam->transform()->forward();
        walk.eye = cam->transform()->position();
    } else {
        // With no camera, screen coordinates are used directly as world x and y.
        walk.ray = Ray(glm::vec3(data.position, -1000), glm::vec3(0, 0, 1));
    }
    // The matrix and rectangle passed here are placeholders, because the root branch of Visit
    // computes its own.
    walk.Visit(gameObject(), glm::mat4(1), Rect(), true);
    // Children and later siblings are numbered after what precedes them, so descending depth puts
    // the topmost graphic first.
    std::stable_sort(walk.hits.begin(), walk.hits.end(),
                     [](const Hit& a, const Hit& b) { return a.depth > b.depth; });
    Canvas* root = cv->rootCanvas();
    auto& all = UISystem::Current().canvases();
    // The root canvas's position in the UI system's list; if it is not listed, this is the list's
    // size.
    int rootOrder = int(std::find(all.begin(), all.end(), root) - all.begin());
    for (auto& h : walk.hits) {
        RaycastResult r;
        r.gameObject = h.graphic->gameObject();
        r.module = this;
        r.eventCamera = cam;
        r.distance = h.distance;
        // The index counts on from results already in the list, so it stays unique when several
        // raycasters append to it.
        r.index = int(results.size());
        r.depth = h.depth;
        Canvas* gc = h.graphic->canvas();
        r.sortingOrder = gc ? gc->effectiveSortingOrder() : cv->effectiveSortingOrder();
        r.cameraDepth = cam ? cam->depth : 0;
        r.screenOverlay = !cam && root->renderMode != RenderMode::WorldSpace;
        r.rootOrder = rootOrder;
        r.worldPosition = h.world;
        r.worldNormal = -h.graphic->transform()->forward();
        r.screenPosition = data.position;
        results.push_back(std::move(r));
    }
}

void GraphicRaycaster::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("ignoreReversedGraphics", ignoreReversedGraphics);
}

} // namespace engine
