#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>

#include "engine/core/Camera.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UISystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(GraphicRaycaster, "GraphicRaycaster");

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

void GraphicRaycaster::OnEnable() { UISystem::Current().Register(this); }
void GraphicRaycaster::OnDisable() {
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
    int depth = 0;
    std::vector<Hit> hits;

    void Visit(GameObject* go, bool isRoot) {
        if (!go->activeInHierarchy()) return;
        if (!isRoot)
            for (auto* r : go->GetComponents<GraphicRaycaster>())
                if (r != self && r->isActiveAndEnabled() && r->canvas() &&
                    r->canvas()->isActiveAndEnabled())
                    return; // that canvas answers for itself
        for (auto* g : go->GetComponents<Graphic>()) {
            if (!g->isActiveAndEnabled()) continue;
            int d = depth++;
            if (!g->raycastTarget) continue;
            auto* rt = g->rectTransform();
            if (!rt) continue;
            glm::vec3 world;
            if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(*rt, point, camera, &world))
                continue;
            if (!rt->rect().Contains(glm::vec2(rt->InverseTransformPoint(world)))) continue;
            glm::vec3 facing = rt->forward();
            glm::vec3 view = camera ? camera->transform()->forward() : glm::vec3(0, 0, 1);
            if (ignoreReversed && glm::dot(facing, view) <= 0) continue;
            if (!g->Raycast(point, camera)) continue;
            float distance = 0;
            if (camera) {
                distance = glm::dot(world - camera->transform()->position(), view);
                if (!camera->orthographic && distance < 0) continue;
            }
            hits.push_back({g, d, distance, world});
        }
        for (auto& child : go->children()) Visit(child.get(), false);
    }
};

} // namespace

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
    Canvas* cv = canvas();
    if (!cv || !cv->isActiveAndEnabled()) return;
    Camera* cam = cv->eventCamera();
    if (cam && !cam->pixelRect().Contains(data.position)) return;
    Walk walk{this, data.position, cam, ignoreReversedGraphics, 0, {}};
    walk.Visit(gameObject(), true);
    std::stable_sort(walk.hits.begin(), walk.hits.end(),
                     [](const Hit& a, const Hit& b) { return a.depth > b.depth; });
    Canvas* root = cv->rootCanvas();
    auto& all = UISystem::Current().canvases();
    int rootOrder = int(std::find(all.begin(), all.end(), root) - all.begin());
    for (auto& h : walk.hits) {
        RaycastResult r;
        r.gameObject = h.graphic->gameObject();
        r.module = this;
        r.eventCamera = cam;
        r.distance = h.distance;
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
