/*
 * Keeps a table from pool name to a creation function and a queue of idle objects. Load empties
 * the table, so pools are registered after it, and a name must be registered before Get or Push
 * can use it.
 */
#include "ormek/Module_GameObjectPool.h"

#include "engine/core/Debug.h"
#include "ormek/ModelBase.h"

namespace ormek {

void Module_GameObjectPool::Load(ModelBase* module, const Args& agr) {
    pools.clear();
    ModelCompBase<>::Load(module, agr);
    ModelCompBase<>::LoadEnd();
}

void Module_GameObjectPool::RegisterPool(const std::string& poolname,
                                         std::function<engine::Object*()> cf) {
    if (pools.count(poolname)) {
        engine::Debug::LogError("重复注册对象池:" + poolname);
        return;
    }
    pools[poolname].CreateFun = std::move(cf);
}

engine::Object* Module_GameObjectPool::Next(const std::string& poolname) {
    auto it = pools.find(poolname);
    if (it == pools.end()) {
        engine::Debug::LogError("对象池没有注册:" + poolname);
        return nullptr;
    }
    auto& pool = it->second.Pool;
    // Each entry leaves the queue before it is tested, so dead objects go for good: with a
    // destroyed A ahead of a live B, A is dropped and B returned.
    while (!pool.empty()) {
        engine::Object* idle = pool.front().get();
        pool.pop_front();
        if (idle && !idle->IsDestroyPending()) return idle;
    }
    // A new object is not queued here; it becomes idle only through a Push.
    return it->second.CreateFun ? it->second.CreateFun() : nullptr;
}

void Module_GameObjectPool::Push(const std::string& poolname, engine::Object* obj) {
    auto it = pools.find(poolname);
    if (it == pools.end()) {
        engine::Debug::LogError("对象池没有注册:" + poolname);
        return;
    }
    it->second.Pool.emplace_back(obj);
}

} // namespace ormek
