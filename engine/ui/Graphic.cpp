/*
 * Holds what a canvas element looks like and whether the filters around it let a pointer hit
 * through. mesh() builds geometry on demand: PopulateMesh writes the triangles, enabled modifiers
 * on the same object then rewrite them, and the result is kept until the dirty flag is set or the
 * rectangle differs. The renderer colour stays out of the vertices, so a fade needs no rebuild.
 * CrossFadeColor hands a running fade to UISystem, and StepFade advances it until it returns
 * false.
 */
#include "engine/ui/Graphic.h"

#include "engine/assets/Texture2D.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ComponentScan.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

void Graphic::SetColor(const Color& c) {
    if (c == color_) return;
    color_ = c;
    verticesDirty_ = true;
}

RectTransform* Graphic::rectTransform() const {
    // Remembered per transform (a RectTransform added later replaces the transform).
    Transform* t = transform();
    // The instance id is compared as well as the pointer, because a new transform can be allocated
    // at the address of a destroyed one.
    if (t != cachedTransform_ || (t && t->GetInstanceID() != cachedTransformId_)) {
        cachedTransform_ = t;
        cachedTransformId_ = t ? t->GetInstanceID() : 0;
        cachedRect_ = dynamic_cast<RectTransform*>(t);
    }
    return cachedRect_;
}

Canvas* Graphic::canvas() const {
    for (GameObject* g = gameObject(); g; g = g->parent())
        for (auto* c : ui_detail::Components<Canvas>(g))
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Graphic::SetRendererColor(const Color& c) {
    fade_.running = false;
    rendererColor_ = c;
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale,
                             bool useAlpha, bool useRGB) {
    Color to = target;
    // Channels left out of the fade take their current tint as target, so they stay still. This is
    // why CrossFadeAlpha can pass white without whitening the graphic.
    if (!useRGB) to = {rendererColor_.r, rendererColor_.g, rendererColor_.b, target.a};
    if (!useAlpha) to.a = rendererColor_.a;
    if (duration <= 0 || !isActiveAndEnabled()) {
        SetRendererColor(to);
        return;
    }
    // With a fade running, an equal tint is not enough to stop here: the old fade would carry on
    // towards its own target.
    if (to == rendererColor_ && !fade_.running) return;
    // Starting from the current tint lets a new fade take over from a half-finished one without a
    // jump.
    fade_ = {rendererColor_, to, duration, 0, ignoreTimeScale, true};
    UISystem::Current().AddFade(this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor(Color(1, 1, 1, alpha), duration, ignoreTimeScale, true, false);
}

bool Graphic::StepFade(float dt, float unscaledDt) {
    if (!fade_.running) return false;
    fade_.elapsed += fade_.unscaled ? unscaledDt : dt;
    // With a duration of 0.2 and 0.05 elapsed, t is 0.25, a quarter of the way from the old tint
    // to the new.
    float t = fade_.duration > 0 ? fade_.elapsed / fade_.duration : 1;
    if (t >= 1) {
        rendererColor_ = fade_.to;
        fade_.running = false;
        return false;
    }
    rendererColor_ = Color::Lerp(fade_.from, fade_.to, t);
    return true;
}

Color Graphic::drawColor() const {
    Color c = color_ * rendererColor_;
    c.a *= CanvasGroup::GetEffectiveAlpha(gameObject());
    return c;
}

std::shared_ptr<Texture2D> Graphic::mainTexture() const {
    return Texture2D::whiteTexture();
}

const UIMesh& Graphic::mesh() {
    auto* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect();
    if (!verticesDirty_ && r == builtRect_) return mesh_;
    builtRect_ = r;
    // Cleared before building, so a modifier that marks the graphic dirty while it runs causes
    // another rebuild on the next call.
    verticesDirty_ = false;
    VertexHelper vh;
    PopulateMesh(vh);
    if (gameObject())
        for (auto& c : gameObject()->components()) {
            auto* modifier = dynamic_cast<IMeshModifier*>(c.get());
            if (!modifier || c->IsDestroyPending() || !c->IsEnabledSelf()) continue;
            // A modifier that throws is logged and the rest still run, on whatever vertices it
            // left behind.
            try {
                modifier->ModifyMesh(vh);
            } catch (const std::exception& e) {
                Debug::LogException("Mesh effect on " + gameObject()->name + ": " + e.what());
            }
        }
    vh.FillMesh(mesh_);
    return mesh_;
}

void Graphic::PopulateMesh(VertexHelper& vh) {
    vh.Clear();
    auto* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Color32 c(color_);
    vh.AddVert({r.xMin(), r.yMin(), 0}, c, {0, 0});
    vh.AddVert({r.xMin(), r.yMax(), 0}, c, {0, 1});
    vh.AddVert({r.xMax(), r.yMax(), 0}, c, {1, 1});
    vh.AddVert({r.xMax(), r.yMin(), 0}, c, {1, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

bool Graphic::Raycast(glm::vec2 screen, const Camera* eventCamera) const {
    if (!isActiveAndEnabled()) return false;
    bool ignoreParentGroups = false;
    for (const GameObject* g = gameObject(); g; g = g->parent()) {
        bool continueUp = true;
        for (auto& comp : g->components()) {
            Component* c = comp.get();
            if (c->IsDestroyPending()) continue;
            if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
            // Masks and groups above a canvas with its own sorting do not reach into it.
            if (auto* cv = dynamic_cast<Canvas*>(c); cv && cv->overrideSorting) continueUp = false;
            auto* filter = dynamic_cast<const ICanvasRaycastFilter*>(c);
            if (!filter) continue;
            if (auto* group = dynamic_cast<const CanvasGroup*>(c)) {
                if (ignoreParentGroups) continue;
                // The group that sets this is still tested itself. Groups met after it are
                // skipped, while filters of other kinds keep their say.
                if (group->ignoreParentGroups) ignoreParentGroups = true;
            }
            if (!filter->IsRaycastLocationValid(screen, eventCamera)) return false;
        }
        // Leaving only after the component loop lets filters beside the overriding canvas still
        // count.
        if (!continueUp) break;
    }
    return true;
}

void Graphic::OnEnable() {
    verticesDirty_ = true;
}
void Graphic::OnDisable() {
    // The tint stays where the fade had brought it; enabling again does not resume the fade.
    fade_.running = false;
}

void Graphic::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("color", color_);
    ar.Field("raycastTarget", raycastTarget);
    // Reading writes color_ directly, past SetColor, so the mesh has to be marked here.
    if (ar.reading()) verticesDirty_ = true;
}

void MaskableGraphic::Serialize(PrefabArchive& ar) {
    Graphic::Serialize(ar);
    ar.Field("maskable", maskable);
}

} // namespace engine
