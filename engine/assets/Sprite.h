#pragma once
// Sprite: a rectangle of a texture with a pivot, a nine-slice border and a pixel density.
// SpriteAtlas: sprites packed into shared textures, found by name.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Asset.h"
#include "engine/core/Rect.h"

namespace engine {

class Sprite : public Asset {
public:
    static constexpr const char* kKind = "Sprite";
    const char* kind() const override { return kKind; }

    // A sprite over RECT of TEXTURE (the whole texture when RECT is empty).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect = {},
                                          glm::vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100,
                                          glm::vec4 border = {});

    std::shared_ptr<Texture2D> texture;
    Rect rect;                   // pixels within the texture, origin bottom-left
    glm::vec2 pivot{0.5f, 0.5f}; // normalised within rect
    glm::vec4 border{0};         // left, bottom, right, top in pixels, for nine-slicing
    float pixelsPerUnit = 100;

    // Texture coordinates of the sprite's corners: (uMin, vMin, uMax, vMax).
    glm::vec4 GetOuterUV() const;
    // Texture coordinates of the inner corners left after the border.
    glm::vec4 GetInnerUV() const;
    bool hasBorder() const { return border != glm::vec4(0); }
    // Size in world units (rect size / pixelsPerUnit).
    glm::vec2 boundsSize() const;
};

class SpriteAtlas : public Asset {
public:
    static constexpr const char* kKind = "SpriteAtlas";
    const char* kind() const override { return kKind; }

    std::vector<std::shared_ptr<Sprite>> sprites;
    std::vector<std::shared_ptr<Texture2D>> textures;

    int spriteCount() const { return int(sprites.size()); }
    // The sprite named NAME; nullptr when the atlas has none.
    std::shared_ptr<Sprite> GetSprite(const std::string& name) const;
    const std::vector<std::shared_ptr<Sprite>>& GetSprites() const { return sprites; }
    bool CanBindTo(const Sprite& sprite) const;
};

} // namespace engine
