/*
 * Supplies an image graphic with its sprite, texture and preferred size. The getters read the
 * active sprite through overrideSprite(), and the setters mark the graphic dirty when the sprite
 * really changes.
 */
#include "ormek/ui/BaseImage.h"

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Canvas.h"

namespace ormek {

void BaseImage::SetSprite(std::shared_ptr<engine::Sprite> value) {
    // Setting the same sprite again returns early and avoids a needless rebuild.
    if (value == m_Sprite) return;
    m_Sprite = std::move(value);
    SetAllDirty();
}

void BaseImage::SetOverrideSprite(std::shared_ptr<engine::Sprite> value) {
    if (value == m_OverrideSprite) return;
    m_OverrideSprite = std::move(value);
    SetAllDirty();
}

std::shared_ptr<engine::Texture2D> BaseImage::mainTexture() const {
    const auto& active = overrideSprite();
    if (active && active->texture) return active->texture;
    // Without a sprite or texture, the plain white texture is used.
    return engine::Texture2D::whiteTexture();
}

float BaseImage::pixelsPerUnit() const {
    const auto& active = overrideSprite();
    float spritePpu = active ? active->pixelsPerUnit : 100;
    engine::Canvas* c = canvas();
    float reference = c ? c->referencePixelsPerUnit : 100;
    // A sprite at 200 pixels per unit on a canvas with reference 100 gives 2, so a 64-pixel width
    // is preferred as 32. A reference of zero or less gives 1, avoiding a bad division.
    return reference > 0 ? spritePpu / reference : 1;
}

float BaseImage::preferredWidth() const {
    const auto& active = overrideSprite();
    return active ? active->rect.width / pixelsPerUnit() : 0;
}

float BaseImage::preferredHeight() const {
    const auto& active = overrideSprite();
    return active ? active->rect.height / pixelsPerUnit() : 0;
}

bool BaseImage::IsRaycastLocationValid(glm::vec2, const engine::Camera*) const {
    return true;
}

void BaseImage::Serialize(engine::PrefabArchive& ar) {
    MaskableGraphic::Serialize(ar);
    ar.Field("sprite", m_Sprite);
    // Reading writes m_Sprite directly, bypassing SetSprite, so the graphic is marked dirty here.
    if (ar.reading()) SetAllDirty();
}

} // namespace ormek
