/*
 * Ties each UI component class to a name in the ComponentRegistry, after the core and asset types
 * have been registered. The whole list runs inside the initialiser of a static local, so repeated
 * calls do nothing further.
 */
#include "engine/ui/RegisterUiTypes.h"

#include "engine/assets/RegisterAssetTypes.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/RegisterCoreTypes.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

void RegisterUiTypes() {
    // The language runs this initialiser once, even with several threads calling, and makes the
    // others wait. Nothing called inside may call RegisterUiTypes again, because re-entering an
    // initialiser that is still running is undefined.
    static const bool done = [] {
        RegisterCoreTypes();
        RegisterAssetTypes();
        ComponentRegistry::Register<Animator>("Animator");
        ComponentRegistry::Register<Button>("Button");
        ComponentRegistry::Register<Canvas>("Canvas");
        ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
        ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
        ComponentRegistry::Register<EventSystem>("EventSystem");
        ComponentRegistry::Register<EventTrigger>("EventTrigger");
        ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
        ComponentRegistry::Register<Image>("Image");
        // RawImage, like ToggleGroup below, has no include of its own name above; its definition
        // arrives through one of the other headers.
        ComponentRegistry::Register<RawImage>("RawImage");
        ComponentRegistry::Register<InputField>("InputField");
        ComponentRegistry::Register<Mask>("Mask");
        ComponentRegistry::Register<RectTransform>("RectTransform");
        ComponentRegistry::Register<ScrollRect>("ScrollRect");
        ComponentRegistry::Register<Selectable>("Selectable");
        ComponentRegistry::Register<Slider>("Slider");
        ComponentRegistry::Register<Text>("Text");
        ComponentRegistry::Register<Toggle>("Toggle");
        ComponentRegistry::Register<ToggleGroup>("ToggleGroup");
        // The value carries no information; it only gives the static something to hold.
        return true;
    }();
    (void)done;
}

} // namespace engine
