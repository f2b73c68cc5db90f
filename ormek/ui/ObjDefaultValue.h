#pragma once
// ObjDefaultValue: remembers where an object first stood (local pose and, for UI rectangles,
// the anchored position) so that panel animations can bring it back there, plus a small bag
// of named values for whoever needs one.
#include <any>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class RectTransform;
}

namespace ormek {

class ObjDefaultValue : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> rectTransform;
    glm::vec3 defaultLocalPos{0};
    glm::vec3 defaultLocalScale{1};
    glm::quat defaultLocalRotate{1, 0, 0, 0};
    glm::vec3 defaultlocalEulerAngles{0};
    glm::vec3 defaultAnchoredPosition3D{0};
    std::map<std::string, std::any> propValues;
    std::map<std::string, engine::Ref<engine::Object>> propObjectValues;

    // Both set the entry KEY of propValues, adding or replacing it.
    void AddValue(const std::string& key, std::any value);
    void AddObject(const std::string& key, engine::Object* value);

    // Takes the object's current placement as the defaults.
    void Record();
    // Whether the defaults were taken (on creation, or by Record on an object that was
    // inactive when the component was added).
    bool recorded() const { return recorded_; }

    // Defaults already taken (added while the object was inactive) stay.
    void Awake() override {
        if (!recorded_) Record();
    }

private:
    bool recorded_ = false;
};

} // namespace ormek
