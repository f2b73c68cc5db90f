#pragma once
// ButtonScale: the press effect of buttons: the object grows to `pressed` while held and goes
// back to its first scale on release, unless its button is not interactable.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Button;
}

namespace ormek {

class ButtonScale : public engine::Behaviour,
                    public engine::IPointerEnterHandler,
                    public engine::IPointerExitHandler,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerClickHandler {
public:
    glm::vec3 hover{1, 1, 1}; // kept for content; hovering changes nothing
    glm::vec3 pressed{1.25f, 1.25f, 1.25f};
    float duration = 0.1f;
    engine::Ease ease = engine::Ease::InOutBack;
    glm::vec3 oldScale{1, 1, 1};
    engine::Ref<engine::Button> m_button;

    void Start() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerClick(engine::PointerEventData&) override {}
    void OnPointerEnter(engine::PointerEventData&) override {}
    void OnPointerExit(engine::PointerEventData&) override {}
    void Serialize(engine::PrefabArchive& archive) override;

private:
    void ScaleTo(glm::vec3 target);
    engine::Tween tween_;
};

} // namespace ormek
