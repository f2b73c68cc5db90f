/*
 * Drives the UI each frame from lists of raw pointers that components add themselves to and remove
 * themselves from, and flattens the canvas hierarchies into sorted batches for drawing. OnUpdate
 * steps animation, fades and control states; OnLateUpdate lays out before events, so that input is
 * handled against current rectangles. BuildDrawList starts a CollectBatch walk at each root
 * canvas, then orders the batches. The walk also writes each visited graphic's depth, so building
 * the list changes state outside it.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ComponentScan.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {
// Registering twice leaves one entry, so nothing is stepped twice in a frame, and the order of
// first registration is kept.
template <class T> void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T> void Remove(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}
} // namespace

UISystem& UISystem::Current() {
    return Engine::Current().EnsureSystem<UISystem>();
}

UISystem* UISystem::CurrentOrNull() {
    auto* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<UISystem>() : nullptr;
}

void UISystem::Register(Canvas* c) {
    AddOnce(canvases_, c);
}
void UISystem::Unregister(Canvas* c) {
    Remove(canvases_, c);
}
void UISystem::Register(GraphicRaycaster* r) {
    AddOnce(raycasters_, r);
}
void UISystem::Unregister(GraphicRaycaster* r) {
    Remove(raycasters_, r);
}
void UISystem::Register(EventSystem* e) {
    AddOnce(eventSystems_, e);
}
void UISystem::Unregister(EventSystem* e) {
    Remove(eventSystems_, e);
}
void UISystem::Register(Animator* a) {
    AddOnce(animators_, a);
}
void UISystem::Unregister(Animator* a) {
    Remove(animators_, a);
}
void UISystem::Register(Selectable* s) {
    AddOnce(selectables_, s);
}
void UISystem::Unregister(Selectable* s) {
    Remove(selectables_, s);
}

// A graphic already fading keeps its single entry; a second one would advance its fade twice per
// frame.
void UISystem::AddFade(Graphic* g) {
    for (auto& f : fades_)
        if (f.get() == g) return;
    fades_.push_back(g);
}

void UISystem::OnUpdate() {
    float dt = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    // Copies: a step may enable or disable others.
    auto animators = animators_;
    // The live list is searched before the pointer is used, because an earlier step may have
    // unregistered this animator and left the copy stale. One registered during the loop waits for
    // the next frame. The selectables below follow the same pattern.
    for (Animator* a : animators)
        if (std::find(animators_.begin(), animators_.end(), a) != animators_.end())
            a->Step(dt, unscaled);
    // An entry leaves the list when its reference is empty or StepFade returns false.
    std::erase_if(fades_, [&](Ref<Graphic>& g) { return !g || !g->StepFade(dt, unscaled); });
    auto selectables = selectables_;
    for (Selectable* s : selectables)
        if (std::find(selectables_.begin(), selectables_.end(), s) != selectables_.end())
            s->RefreshState();
}

void UISystem::OnLateUpdate() {
    UpdateLayout();
    ProcessEvents();
}

void UISystem::UpdateLayout() {
    auto canvases = canvases_;
    // The membership test must stay ahead of isRootCanvas, which dereferences a pointer that an
    // earlier layout may have unregistered.
    for (Canvas* c : canvases)
        if (std::find(canvases_.begin(), canvases_.end(), c) != canvases_.end() &&
            c->isRootCanvas())
            c->UpdateLayout();
}

void UISystem::ProcessEvents() {
    if (EventSystem* es = EventSystem::current()) es->Process();
}

namespace {

// What a walk down one canvas carries from parent to child.
struct Inherited {
    glm::mat4 matrix{1};
    float alpha = 1; // canvas groups so far
    std::vector<std::array<glm::vec3, 4>>* clips;
};

// Walks depth first, adding an object's own graphics before its children's, so children draw over
// their parent. depth counts the drawn graphics of one batch. Batches for nested canvases that
// override sorting go to out, not into batch. isBatchRoot marks the object that a batch starts
// from.
void CollectBatch(GameObject* go, UICanvasBatch& batch, std::vector<UICanvasBatch>& out,
                  const Inherited& up, int& depth, bool isBatchRoot) {
    if (!go->activeInHierarchy()) return;
    // One pass over the components (the transform, first, is none of these).
    Graphic* graphics[8];
    // The arrays are fixed to avoid allocating for each object; graphics past the eighth and masks
    // past the fourth are not collected.
    int graphicCount = 0;
    Canvas* overriding = nullptr;
    float groupAlpha = 1;
    bool ignoreParents = false;
    bool hiddenMaskGraphic = false;
    Mask* masks[4];
    int maskCount = 0;
    const auto& comps = go->components();
    for (size_t i = 1; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->IsDestroyPending()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c)) {
            if (graphicCount < 8) graphics[graphicCount++] = g;
        } else if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
            if (group->enabled()) {
                groupAlpha *= group->alpha;
                ignoreParents = ignoreParents || group->ignoreParentGroups;
            }
        } else if (auto* m = dynamic_cast<Mask*>(c)) {
            if (m->enabled()) {
                if (!m->showMaskGraphic) hiddenMaskGraphic = true;
                if (maskCount < 4) masks[maskCount++] = m;
            }
        } else if (auto* cv = dynamic_cast<Canvas*>(c)) {
            if (cv->enabled() && cv->overrideSorting) overriding = cv;
        }
    }
    // The same object is walked again as the root of its own batch, and isBatchRoot stops it from
    // landing here a second time. It gets up.alpha, not the combined value, because the second
    // walk multiplies in this object's groups itself. Its clip list starts empty, so masks above
    // it do not clip it, and its depth count restarts at 0.
    if (overriding && !isBatchRoot) {
        UICanvasBatch nested;
        nested.canvas = overriding;
        nested.camera = batch.camera;
        nested.renderMode = batch.renderMode;
        nested.sortingOrder = overriding->sortingOrder;
        std::vector<std::array<glm::vec3, 4>> noClips;
        std::vector<UICanvasBatch> inner;
        Inherited fresh{up.matrix, up.alpha, &noClips};
        int nestedDepth = 0;
        CollectBatch(go, nested, inner, fresh, nestedDepth, true);
        out.push_back(std::move(nested));
        for (auto& b : inner)
            out.push_back(std::move(b));
        return;
    }
    // A batch root takes its full world matrix; below it, each local matrix is multiplied onto the
    // parent's. Group alphas multiply on the way down: 0.5 under 0.5 gives 0.25, but a group that
    // ignores its parents restarts at its own 0.5.
    Transform* tr = go->transform();
    Inherited here{isBatchRoot ? tr->localToWorldMatrix() : up.matrix * ui_detail::LocalMatrix(*tr),
                   ignoreParents ? groupAlpha : up.alpha * groupAlpha, up.clips};
    for (int gi = 0; gi < graphicCount; ++gi) {
        Graphic* g = graphics[gi];
        // A mask that hides its graphic hides every graphic on its object, while the children are
        // still walked and drawn. Depth -1 marks a graphic left out of the drawing order.
        if (!g->enabled() || hiddenMaskGraphic) {
            g->SetDepth(-1);
            continue;
        }
        g->SetDepth(depth++);
        UIDrawItem item;
        item.graphic = g;
        item.localToWorld = here.matrix;
        // The item borrows the mesh instead of copying it, so the draw list must not outlive it.
        item.mesh = &g->mesh();
        item.texture = g->mainTexture();
        item.color = g->color() * g->rendererColor();
        item.color.a *= here.alpha;
        auto* mg = dynamic_cast<MaskableGraphic*>(g);
        // The clips are copied before this object's own masks are added below, so a mask cuts its
        // children but not its own graphic.
        if (!mg || mg->maskable) item.clipRects = *up.clips;
        batch.items.push_back(std::move(item));
    }
    for (int mi = 0; mi < maskCount; ++mi)
        if (auto* rt = masks[mi]->rectTransform()) up.clips->push_back(rt->GetWorldCorners());
    for (auto& child : go->children())
        CollectBatch(child.get(), batch, out, here, depth, false);
    up.clips->resize(up.clips->size() - size_t(maskCount));
}

} // namespace

std::vector<UICanvasBatch> UISystem::BuildDrawList() {
    std::vector<UICanvasBatch> out;
    for (Canvas* c : canvases_) {
        if (!c->isRootCanvas()) continue;
        UICanvasBatch batch;
        batch.canvas = c;
        batch.renderMode = c->renderMode;
        batch.camera =
            c->renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : c->worldCamera.get();
        batch.sortingOrder = c->sortingOrder;
        std::vector<std::array<glm::vec3, 4>> clips;
        std::vector<UICanvasBatch> nested;
        int depth = 0;
        // Groups above the canvas count too.
        float alpha = c->gameObject()->parent()
                          ? CanvasGroup::GetEffectiveAlpha(c->gameObject()->parent())
                          : 1;
        // The alpha starts from the parent because CollectBatch applies the canvas object's own
        // groups; starting at the canvas would count them twice.
        Inherited top{glm::mat4(1), alpha, &clips};
        CollectBatch(c->gameObject(), batch, nested, top, depth, true);
        out.push_back(std::move(batch));
        for (auto& b : nested)
            out.push_back(std::move(b));
    }
    // Screen overlays come last; cameras in depth order; then sorting order. Stable, so
    // equal canvases keep hierarchy order.
    auto key = [](const UICanvasBatch& b) {
        // A camera-space canvas with no camera counts as an overlay too. For example, a canvas on
        // a camera of depth 1 with order 5 gets (0, 1, 5) and draws before an overlay with order
        // -3, whose key is (1, 0, -3). A nested batch shares its parent's camera and mode, so only
        // its sorting order can move it ahead of the parent.
        bool overlay = b.camera == nullptr && b.renderMode != RenderMode::WorldSpace;
        return std::make_tuple(overlay ? 1 : 0, b.camera ? b.camera->depth : 0.0f, b.sortingOrder);
    };
    std::stable_sort(out.begin(), out.end(), [&](const UICanvasBatch& a, const UICanvasBatch& b) {
        return key(a) < key(b);
    });
    return out;
}

} // namespace engine
