#pragma once
// Named pools of idle engine objects, handed out oldest first and made by the pool's creation
// function when none is idle. The pool neither activates, deactivates nor resets objects;
// callers do that. Objects destroyed while idle are dropped from their pool.
#include <deque>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "ormek/ModelCompBase.h"

namespace ormek {

class Module_GameObjectPool : public ModelCompBase<> {
public:
    struct GameObjectPool {
        std::function<engine::Object*()> CreateFun;
        std::deque<engine::Ref<engine::Object>> Pool; // first in, first out
    };
    std::unordered_map<std::string, GameObjectPool> pools;

    // Creates the empty table and reports load end at once, so that a module may hold a pool.
    void Load(ModelBase* module, const Args& agr) override;

    // A second registration of a name logs "重复注册对象池:" + name and keeps the first pool.
    void RegisterPool(const std::string& poolname, std::function<engine::Object*()> cf);
    template <class T> void RegisterPool(const std::string& poolname, std::function<T*()> cf) {
        RegisterPool(poolname, std::function<engine::Object*()>(
                                   [cf = std::move(cf)]() -> engine::Object* { return cf(); }));
    }

    // The next object of the pool when it is a scene object (or a T), else nullptr. Unknown
    // names log "对象池没有注册:" + name.
    engine::GameObject* Get(const std::string& poolname) {
        return dynamic_cast<engine::GameObject*>(Next(poolname));
    }
    template <class T> T* Get(const std::string& poolname) {
        return dynamic_cast<T*>(Next(poolname));
    }

    // Puts OBJ back as idle.
    void Push(const std::string& poolname, engine::Object* obj);
    template <class T> void Push(const std::string& poolname, T* obj) {
        Push(poolname, static_cast<engine::Object*>(obj));
    }

private:
    engine::Object* Next(const std::string& poolname);
};

} // namespace ormek
