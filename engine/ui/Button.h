#pragma once
// Button: calls onClick when clicked with the left button (press and release on it) or
// submitted from the keyboard, while interactable.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    UIEvent<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void Serialize(PrefabArchive& archive) override;

private:
    void Press();
};

} // namespace engine
