#pragma once
// Object: the base of everything the engine owns (game objects, components, assets), and
// Ref<T>, the weak handle that other code keeps instead of a raw pointer. A Ref reads as
// null as soon as its object is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

struct ObjectHandle {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;

    int64_t GetInstanceID() const { return id_; }
    const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }
    // True once Destroy was called (the object lives until the end of the frame).
    bool IsDestroyPending() const { return destroyPending_; }

private:
    friend class Engine;
    friend class GameObject;
    std::shared_ptr<ObjectHandle> handle_;
    int64_t id_;
    bool destroyPending_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) {
        Reset(other.get());
    }

    T* get() const { return handle_ && handle_->object ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        handle_.reset();
        if (!p) return;
        if constexpr (std::is_base_of_v<Object, T>) {
            handle_ = static_cast<const Object*>(p)->handle();
        } else {
            auto* obj = dynamic_cast<const Object*>(p);
            if (obj) handle_ = obj->handle();
            else ptr_ = nullptr;
        }
    }

private:
    std::shared_ptr<ObjectHandle> handle_;
    T* ptr_ = nullptr;
};

} // namespace engine
