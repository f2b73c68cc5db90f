#pragma once
// Image: draws a sprite (or plain colour) in its rectangle, stretched (Simple), nine-sliced
// by the sprite's border (Sliced), repeated (Tiled) or partly filled (Filled: a bar or a
// radial sweep, as progress and cool-down displays use).
#include <memory>

#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

class Image : public MaskableGraphic, public ICanvasRaycastFilter {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4
    };
    // fillOrigin values per method.
    enum OriginHorizontal { kLeft = 0, kRight = 1 };
    enum OriginVertical { kBottom = 0, kTop = 1 };
    enum Origin90 { kBottomLeft = 0, kTopLeft = 1, kTopRight = 2, kBottomRight = 3 };
    enum Origin180 { k180Bottom = 0, k180Left = 1, k180Top = 2, k180Right = 3 };
    enum Origin360 { k360Bottom = 0, k360Right = 1, k360Top = 2, k360Left = 3 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s);
    // A sprite shown instead of `sprite` while set (state swaps).
    const std::shared_ptr<Sprite>& overrideSprite() const {
        return override_ ? override_ : sprite_;
    }
    void SetOverrideSprite(std::shared_ptr<Sprite> s);
    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite(); }

    Type type() const { return type_; }
    void SetType(Type t);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool on);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m);
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount); // clamped to 0..1
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    float pixelsPerUnitMultiplier() const { return ppuMultiplier_; }
    void SetPixelsPerUnitMultiplier(float m);
    // Pointer hits need at least this alpha in the sprite's texture (0: the whole rectangle).
    float alphaHitTestMinimumThreshold = 0;

    // Sprite pixels per canvas unit.
    float pixelsPerUnit() const;
    std::shared_ptr<Texture2D> mainTexture() const override;
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize() override;
    float preferredWidth() const override;
    float preferredHeight() const override;

    bool IsRaycastLocationValid(glm::vec2 screen, const Camera* eventCamera) const override;
    void Serialize(PrefabArchive& archive) override;

protected:
    void PopulateMesh(VertexHelper& vh) override;

private:
    Rect DrawingRect() const;
    glm::vec4 OuterUV() const;
    void GenerateSimple(VertexHelper& vh, const Rect& r, glm::vec4 uv) const;
    void GenerateSliced(VertexHelper& vh, const Rect& r) const;
    void GenerateTiled(VertexHelper& vh, const Rect& r) const;
    void GenerateFilled(VertexHelper& vh, const Rect& r) const;

    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> override_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    int fillOrigin_ = 0;
    float ppuMultiplier_ = 1;
};

// RawImage: draws a texture (no sprite) over the rectangle, through a window of its
// texture coordinates.
class RawImage : public MaskableGraphic {
public:
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture2D> t);
    const Rect& uvRect() const { return uvRect_; }
    void SetUVRect(const Rect& r);

    std::shared_ptr<Texture2D> mainTexture() const override;
    void SetNativeSize() override;
    void Serialize(PrefabArchive& archive) override;

protected:
    void PopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

} // namespace engine
