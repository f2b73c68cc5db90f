#pragma once
// BaseImage: a minimal sprite graphic: the sprite (or an override shown instead of it) over
// the plain rectangle, with the sprite's size as its preferred size. Every pointer hit inside
// the rectangle counts; subclasses narrow that and draw other shapes.
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/RaycastFilter.h"

namespace engine {
class Sprite;
class Texture2D;
} // namespace engine

namespace ormek {

class BaseImage : public engine::MaskableGraphic, public engine::ICanvasRaycastFilter {
public:
    const std::shared_ptr<engine::Sprite>& sprite() const { return m_Sprite; }
    void SetSprite(std::shared_ptr<engine::Sprite> value);
    // The active sprite: the override while one is set, else the sprite.
    const std::shared_ptr<engine::Sprite>& overrideSprite() const {
        return m_OverrideSprite ? m_OverrideSprite : m_Sprite;
    }
    void SetOverrideSprite(std::shared_ptr<engine::Sprite> value);

    // The active sprite's texture; white without one.
    std::shared_ptr<engine::Texture2D> mainTexture() const override;
    // Sprite pixels per canvas unit.
    float pixelsPerUnit() const;

    // Layout: the active sprite's size (0 without one); no minimum, no flexibility.
    float minWidth() const { return 0; }
    float minHeight() const { return 0; }
    float preferredWidth() const override;
    float preferredHeight() const override;
    float flexibleWidth() const { return -1; }
    float flexibleHeight() const { return -1; }
    int layoutPriority() const { return 0; }

    bool IsRaycastLocationValid(glm::vec2 screen, const engine::Camera* eventCamera) const override;
    void Serialize(engine::PrefabArchive& archive) override;

protected:
    std::shared_ptr<engine::Sprite> m_Sprite;
    std::shared_ptr<engine::Sprite> m_OverrideSprite;
};

} // namespace ormek
