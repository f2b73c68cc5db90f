#pragma once
// Graphic: something a canvas draws in a rectangle: a colour, a texture and a mesh built on
// demand. Graphics are hit by the pointer (raycastTarget) within their rectangle, subject to
// the filters (masks, canvas groups) on them and above them.
//
// Two colours multiply: `color` is the graphic's own; the renderer colour is a tint that
// controls fade (button states, toggle checkmarks) without touching the authored colour.
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Camera;
class Canvas;
class RectTransform;
class Texture2D;

// Components that rewrite a graphic's vertices after it built them (gradients, shadows).
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

class Graphic : public Behaviour {
public:
    const Color& color() const { return color_; }
    void SetColor(const Color& c);
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest enabled canvas at or above the graphic.
    Canvas* canvas() const;
    // Drawing order within its canvas, from the last UI pass; -1 when not drawn.
    int depth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; } // the UI pass numbers graphics as it walks

    // The tint, and fades towards a new one (over scaled or real time).
    const Color& rendererColor() const { return rendererColor_; }
    void SetRendererColor(const Color& c);
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                        bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // Colour, tint and the alpha of the canvas groups above, as the renderer draws it.
    Color drawColor() const;

    // The texture the mesh's coordinates refer to (white when the graphic has none).
    virtual std::shared_ptr<Texture2D> mainTexture() const;

    // The mesh in local space, rebuilt when marked dirty or when the rectangle changed.
    const UIMesh& mesh();
    void SetVerticesDirty() { verticesDirty_ = true; }
    void SetAllDirty() { verticesDirty_ = true; }

    // Whether SCREEN hits this graphic, given the filters on it and its ancestors (it does
    // not test the rectangle; the raycaster does).
    virtual bool Raycast(glm::vec2 screen, const Camera* eventCamera) const;

    virtual void SetNativeSize() {}
    virtual float preferredWidth() const { return 0; }
    virtual float preferredHeight() const { return 0; }

    // Advances a running fade; false once it has finished.
    bool StepFade(float deltaTime, float unscaledDeltaTime);

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(PrefabArchive& archive) override;

protected:
    // Fills VH with the graphic's own triangles; the default is one quad over the rectangle.
    virtual void PopulateMesh(VertexHelper& vh);

private:
    friend class UISystem;
    friend class GraphicRaycaster;
    Color color_ = Color::white();
    Color rendererColor_ = Color::white();
    struct Fade {
        Color from, to;
        float duration = 0, elapsed = 0;
        bool unscaled = false;
        bool running = false;
    } fade_;
    bool verticesDirty_ = true;
    Rect builtRect_;
    UIMesh mesh_;
    int depth_ = -1;
    mutable const Transform* cachedTransform_ = nullptr;
    mutable int64_t cachedTransformId_ = 0;
    mutable RectTransform* cachedRect_ = nullptr;
};

// A graphic that masks above it clip (drawing and hits) unless `maskable` is off.
class MaskableGraphic : public Graphic {
public:
    bool maskable = true;
    void Serialize(PrefabArchive& archive) override;
};

} // namespace engine
