/*
 * Keeps a group of graphics coloured to match a toggle, by listening for its changes from Start
 * until OnDestroy.
 */
#include "ormek/ui/UGUIToggleColor.h"

#include "engine/core/Prefab.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Toggle.h"

namespace ormek {

void UGUIToggleColor::Start() {
    toggle = GetComponent<engine::Toggle>();
    if (!toggle) return;
    // The callback holds a checked reference instead of a bare this, so a late call finds it
    // empty.
    engine::Ref<UGUIToggleColor> self(this);
    listener_ = toggle->onValueChanged.AddListener([self](bool on) {
        if (self) self->Apply(on);
    });
    // The listener only hears later changes, so the starting state is applied here.
    Apply(toggle->isOn());
}

void UGUIToggleColor::Apply(bool isOn) {
    for (auto& item : graphicItems)
        if (item) item->SetColor(isOn ? OnColor : OffColor);
}

void UGUIToggleColor::OnDestroy() {
    if (toggle && listener_) toggle->onValueChanged.RemoveListener(listener_);
    listener_ = 0;
}

void UGUIToggleColor::Serialize(engine::PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("OnColor", OnColor);
    ar.Field("OffColor", OffColor);
    ar.Field("graphicItems", graphicItems);
}

} // namespace ormek
