#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {
template <class T> void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T> void Remove(std::vector<T*>& list, T* item) { std::erase(list, item); }
} // namespace

UISystem& UISystem::Current() { return Engine::Current().EnsureSystem<UISystem>(); }

UISystem* UISystem::CurrentOrNull() {
    auto* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<UISystem>() : nullptr;
}

void UISystem::Register(Canvas* c) { AddOnce(canvases_, c); }
void UISystem::Unregister(Canvas* c) { Remove(canvases_, c); }
void UISystem::Register(GraphicRaycaster* r) { AddOnce(raycasters_, r); }
void UISystem::Unregister(GraphicRaycaster* r) { Remove(raycasters_, r); }
void UISystem::Register(EventSystem* e) { AddOnce(eventSystems_, e); }
void UISystem::Unregister(EventSystem* e) { Remove(eventSystems_, e); }
void UISystem::Register(Animator* a) { AddOnce(animators_, a); }
void UISystem::Unregister(Animator* a) { Remove(animators_, a); }
void UISystem::Register(Selectable* s) { AddOnce(selectables_, s); }
void UISystem::Unregister(Selectable* s) { Remove(selectables_, s); }

void UISystem::AddFade(Graphic* g) {
    for (auto& f : fades_)
        if (f.get() == g) return;
    fades_.push_back(g);
}

void UISystem::OnUpdate() {
    float dt = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    // Copies: a step may enable or disable others.
    auto animators = animators_;
    for (Animator* a : animators)
        if (std::find(animators_.begin(), animators_.end(), a) != animators_.end())
            a->Step(dt, unscaled);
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
    for (Canvas* c : canvases)
        if (std::find(canvases_.begin(), canvases_.end(), c) != canvases_.end() &&
            c->isRootCanvas())
            c->UpdateLayout();
}

void UISystem::ProcessEvents() {
    if (EventSystem* es = EventSystem::current()) es->Process();
}

namespace {

void CollectBatch(GameObject* go, UICanvasBatch& batch, std::vector<UICanvasBatch>& out,
                  std::vector<std::array<glm::vec3, 4>>& clips, int& depth, bool isBatchRoot) {
    if (!go->activeInHierarchy()) return;
    if (!isBatchRoot) {
        for (auto* c : go->GetComponents<Canvas>())
            if (c->isActiveAndEnabled() && c->overrideSorting) {
                UICanvasBatch nested;
                nested.canvas = c;
                nested.camera = batch.camera;
                nested.renderMode = batch.renderMode;
                nested.sortingOrder = c->sortingOrder;
                std::vector<std::array<glm::vec3, 4>> noClips;
                std::vector<UICanvasBatch> inner;
                int nestedDepth = 0;
                CollectBatch(go, nested, inner, noClips, nestedDepth, true);
                out.push_back(std::move(nested));
                for (auto& b : inner) out.push_back(std::move(b));
                return;
            }
    }
    bool hiddenMaskGraphic = false;
    for (auto* m : go->GetComponents<Mask>())
        if (m->isActiveAndEnabled() && !m->showMaskGraphic) hiddenMaskGraphic = true;
    for (auto* g : go->GetComponents<Graphic>()) {
        if (!g->isActiveAndEnabled() || hiddenMaskGraphic) {
            g->SetDepth(-1);
            continue;
        }
        g->SetDepth(depth++);
        UIDrawItem item;
        item.graphic = g;
        item.localToWorld = g->transform()->localToWorldMatrix();
        item.mesh = &g->mesh();
        item.texture = g->mainTexture();
        item.color = g->drawColor();
        auto* mg = dynamic_cast<MaskableGraphic*>(g);
        if (!mg || mg->maskable) item.clipRects = clips;
        batch.items.push_back(std::move(item));
    }
    size_t pushed = 0;
    for (auto* m : go->GetComponents<Mask>())
        if (m->isActiveAndEnabled() && m->rectTransform()) {
            clips.push_back(m->rectTransform()->GetWorldCorners());
            ++pushed;
        }
    for (auto& child : go->children()) CollectBatch(child.get(), batch, out, clips, depth, false);
    clips.resize(clips.size() - pushed);
}

} // namespace

std::vector<UICanvasBatch> UISystem::BuildDrawList() {
    std::vector<UICanvasBatch> out;
    for (Canvas* c : canvases_) {
        if (!c->isRootCanvas()) continue;
        UICanvasBatch batch;
        batch.canvas = c;
        batch.renderMode = c->renderMode;
        batch.camera = c->renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : c->worldCamera.get();
        batch.sortingOrder = c->sortingOrder;
        std::vector<std::array<glm::vec3, 4>> clips;
        std::vector<UICanvasBatch> nested;
        int depth = 0;
        CollectBatch(c->gameObject(), batch, nested, clips, depth, true);
        out.push_back(std::move(batch));
        for (auto& b : nested) out.push_back(std::move(b));
    }
    // Screen overlays come last; cameras in depth order; then sorting order. Stable, so
    // equal canvases keep hierarchy order.
    auto key = [](const UICanvasBatch& b) {
        bool overlay = b.camera == nullptr && b.renderMode != RenderMode::WorldSpace;
        return std::make_tuple(overlay ? 1 : 0, b.camera ? b.camera->depth : 0.0f, b.sortingOrder);
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](const UICanvasBatch& a, const UICanvasBatch& b) { return key(a) < key(b); });
    return out;
}

} // namespace engine
