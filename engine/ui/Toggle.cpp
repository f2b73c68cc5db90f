/*
 * Keeps a toggle's on/off state in step with its group, its graphic and its listeners. Clicks,
 * submits and the public setters all end in Toggle::Set, which stores the value, lets an active
 * group turn its other toggles off, fades the graphic and reports the change last. The group does
 * this by calling Set on those toggles, so the two classes call into each other, and both the
 * order of registration and the moment isOn_ is written matter.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/Prefab.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetGroup(ToggleGroup* g) {
    if (group_.get() == g) return;
    if (group_) group_->UnregisterToggle(this);
    group_ = g;
    // Registering comes before notifying: in a group without switch-off, the others turn off only
    // if AnyTogglesOn finds this toggle in the list.
    if (g && isActiveAndEnabled()) g->RegisterToggle(this);
    if (g && isOn_ && isActiveAndEnabled()) g->NotifyToggleOn(this);
}

void Toggle::Set(bool on, bool notify) {
    bool was = isOn_;
    // Stored before the group is asked, so AnyTogglesOn already sees the new value. With A on and
    // B being switched on, A's Set(false) finds B on and stays off, and A's listeners run before
    // B's. If A is the last one on and is switched off, isOn_ returns to true, equals was, and no
    // event fires.
    isOn_ = on;
    if (group_ && group_->isActiveAndEnabled() && isActiveAndEnabled()) {
        // The last toggle on in a group that needs one stays on.
        if (isOn_ || (!group_->AnyTogglesOn() && !group_->allowSwitchOff)) {
            isOn_ = true;
            group_->NotifyToggleOn(this, notify);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (notify && isOn_ != was) onValueChanged.Invoke(isOn_);
}

void Toggle::InternalToggle() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::PlayEffect(bool instant) {
    if (!graphic) return;
    graphic->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) {
    InternalToggle();
}

void Toggle::Start() {
    PlayEffect(true);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (group_) {
        group_->RegisterToggle(this);
        // When several toggles start on, the one enabled latest wins, and the others go off
        // without events.
        if (isOn_ && group_->isActiveAndEnabled()) group_->NotifyToggleOn(this, false);
    }
    PlayEffect(true);
}

void Toggle::OnDisable() {
    if (group_) group_->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::OnDestroy() {
    if (group_) group_->UnregisterToggle(this);
}

void Toggle::Serialize(PrefabArchive& ar) {
    Selectable::Serialize(ar);
    ar.Field("isOn", isOn_);
    ar.Field("toggleTransition", toggleTransition);
    ar.Field("graphic", graphic);
    ar.Field("group", group_);
}

// --- ToggleGroup -----------------------------------------------------------------------------

void ToggleGroup::RegisterToggle(Toggle* t) {
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    std::erase(toggles_, t);
}

void ToggleGroup::NotifyToggleOn(Toggle* t, bool notify) {
    // Set runs listeners, which may register or unregister toggles, so the loop walks a copy.
    auto copy = toggles_;
    for (Toggle* other : copy)
        if (other != t && other->isOn()) other->Set(false, notify);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles_)
        if (t->isOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (Toggle* t : toggles_)
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool saved = allowSwitchOff;
    // Without this, Set would switch the last toggle straight back on.
    allowSwitchOff = true;
    auto copy = toggles_;
    for (Toggle* t : copy)
        t->Set(false, notify);
    allowSwitchOff = saved;
}

void ToggleGroup::EnsureValidState() {
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) {
        toggles_.front()->SetIsOn(true);
        // Set reaches the group only when both are active; this call also covers the case where
        // they are not.
        NotifyToggleOn(toggles_.front());
    }
    auto on = ActiveToggles();
    if (on.size() > 1) {
        Toggle* keep = GetFirstActiveToggle();
        for (Toggle* t : on)
            if (t != keep) t->SetIsOn(false);
    }
}

void ToggleGroup::Start() {
    EnsureValidState();
}
void ToggleGroup::OnEnable() {
    EnsureValidState();
}

void ToggleGroup::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("allowSwitchOff", allowSwitchOff);
}

} // namespace engine
