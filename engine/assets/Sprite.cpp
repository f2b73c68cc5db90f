/*
 * Builds sprites and turns their pixel rectangles into texture coordinates and world sizes. Create
 * settles the rectangle and the density up front, while the UV methods divide by the texture's
 * current size on each call, so their results follow a later Resize. Atlas lookups scan the sprite
 * list in order.
 */
#include "engine/assets/Sprite.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                       glm::vec2 pivot, float pixelsPerUnit, glm::vec4 border) {
    auto s = std::make_shared<Sprite>();
    if (texture) s->name = texture->name;
    // The texture's size has to be read here, because the move below leaves the parameter null.
    if (rect.width <= 0 || rect.height <= 0)
        rect = texture ? Rect(0, 0, float(texture->width()), float(texture->height())) : Rect();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->border = border;
    return s;
}

glm::vec4 Sprite::GetOuterUV() const {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return glm::vec4(0);
    float w = float(texture->width()), h = float(texture->height());
    return {rect.x / w, rect.y / h, rect.xMax() / w, rect.yMax() / h};
}

glm::vec4 Sprite::GetInnerUV() const {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return glm::vec4(0);
    float w = float(texture->width()), h = float(texture->height());
    // With a 100 pixel wide texture, a rect from x 10 to 50 and side borders of 5, u runs from
    // 0.15 to 0.45.
    return {(rect.x + border.x) / w, (rect.y + border.y) / h, (rect.xMax() - border.z) / w,
            (rect.yMax() - border.w) / h};
}

glm::vec2 Sprite::boundsSize() const {
    return rect.size() / pixelsPerUnit;
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& n) const {
    for (auto& s : sprites)
        if (s && s->name == n) return s;
    return nullptr;
}

// Compares addresses, so an equal copy with the same name does not match.
bool SpriteAtlas::CanBindTo(const Sprite& sprite) const {
    return std::any_of(sprites.begin(), sprites.end(),
                       [&](const auto& s) { return s.get() == &sprite; });
}

} // namespace engine
