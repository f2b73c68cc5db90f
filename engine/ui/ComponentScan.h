#pragma once
// Components<T>(object): the object's live components of type T, walked in place. The UI
// scans components on every raycast and draw; GameObject::GetComponents would allocate a
// list each time.
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::ui_detail {

template <class T> class ComponentRange {
public:
    using List = std::vector<std::unique_ptr<Component>>;
    class Iterator {
    public:
        Iterator(List::const_iterator at, List::const_iterator end) : at_(at), end_(end) { Skip(); }
        T* operator*() const { return current_; }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& o) const { return at_ != o.at_; }

    private:
        void Skip() {
            current_ = nullptr;
            for (; at_ != end_; ++at_) {
                if ((*at_)->IsDestroyPending()) continue;
                if ((current_ = dynamic_cast<T*>(at_->get()))) return;
            }
        }
        List::const_iterator at_, end_;
        T* current_ = nullptr;
    };
    explicit ComponentRange(const List& list) : list_(list) {}
    Iterator begin() const { return {list_.begin(), list_.end()}; }
    Iterator end() const { return {list_.end(), list_.end()}; }

private:
    const List& list_;
};

template <class T> ComponentRange<T> Components(const GameObject* go) {
    return ComponentRange<T>(go->components());
}

// The transform's own translation * rotation * scale, as Transform composes it.
inline glm::mat4 LocalMatrix(const Transform& t) {
    glm::mat4 m = glm::mat4_cast(t.localRotation());
    glm::vec3 s = t.localScale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(t.localPosition(), 1);
    return m;
}

} // namespace engine::ui_detail
