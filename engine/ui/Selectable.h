#pragma once
// Selectable: the base of controls. It tracks the pointer (hover, press) and the selection,
// and shows its state on its target graphic: a colour tint, a sprite swap, or animator
// states named after the states ("Normal", "Highlighted", "Pressed", "Selected",
// "Disabled"). A control takes input only while it and every canvas group above it are
// interactable.
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

class Graphic;
class Image;
class Sprite;

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
};

struct Navigation {
    enum class Mode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
    Mode mode = Mode::Automatic;
    Ref<class Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
    enum class SelectionState {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Selected = 3,
        Disabled = 4
    };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Navigation navigation;
    Ref<Graphic> targetGraphic;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable, and allowed by the canvas groups above.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool IsPressed() const { return isActiveAndEnabled() && isPointerDown_ && isPointerInside_; }
    bool IsHighlighted() const { return isActiveAndEnabled() && isPointerInside_ && !IsPressed(); }

    // Makes this the event system's selected object.
    void Select();

    // The nearest enabled control in a direction (navigation).
    Selectable* FindSelectable(glm::vec3 worldDirection) const;
    Selectable* FindSelectableOnLeft() const;
    Selectable* FindSelectableOnRight() const;
    Selectable* FindSelectableOnUp() const;
    Selectable* FindSelectableOnDown() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnMove(AxisEventData& e) override;

    // Re-shows the state when interactability changed (a canvas group), once per frame.
    void RefreshState();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Serialize(PrefabArchive& archive) override;

protected:
    // Shows STATE on the target graphic; INSTANT skips the fade.
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransition(bool instant);
    bool hasSelection() const { return hasSelection_; }

private:
    Image* image() const;
    bool interactable_ = true;
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;
    bool lastInteractable_ = true;
    SelectionState shown_ = SelectionState::Normal;
};

} // namespace engine
