/*
 * Copies a transform's local pose into the default fields and keeps named values in a map.
 */
#include "ormek/ui/ObjDefaultValue.h"

#include "engine/ui/RectTransform.h"

namespace ormek {

void ObjDefaultValue::AddValue(const std::string& key, std::any value) {
    propValues[key] = std::move(value);
}

void ObjDefaultValue::AddObject(const std::string& key, engine::Object* value) {
    // Stored as a Ref, so std::any_cast must name engine::Ref<engine::Object>, not a raw pointer.
    propValues[key] = engine::Ref<engine::Object>(value);
}

void ObjDefaultValue::Record() {
    engine::Transform* t = transform();
    // Leaves recorded_ false, so Awake can still record.
    if (!t) return;
    auto* rect = dynamic_cast<engine::RectTransform*>(t);
    rectTransform = rect;
    defaultLocalPos = t->localPosition();
    defaultLocalScale = t->localScale();
    defaultLocalRotate = t->localRotation();
    defaultlocalEulerAngles = t->localEulerAngles();
    defaultAnchoredPosition3D = rect ? rect->anchoredPosition3D() : glm::vec3(0);
    recorded_ = true;
}

} // namespace ormek
