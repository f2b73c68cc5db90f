#pragma once
// Factories by type number inside a module (actor factories, skill factories). Each factory is
// loaded exactly once per registration: those registered before the component loads are loaded
// by its load, in registration order; one registered while or after it loads is loaded at once.
// A second factory for a type replaces the first, which is not unloaded.
#include <cstdint>
#include <memory>
#include <vector>

#include "ormek/ModelCompBase.h"
#include "ormek/data/OrderedMap.h"

namespace ormek {

template <class M, class F> class ModuleFactoryCompBase : public ModelCompBase<M> {
public:
    OrderedMap<int32_t, std::shared_ptr<F>> Factorys;

    void Load(ModelBase* module, const Args&) override {
        ModelCompBase<M>::Load(module, {});
        // A factory's Load may register another one (which then loads at once, since this
        // component is loading): walk the factories registered before.
        std::vector<std::shared_ptr<F>> factories;
        for (auto& entry : Factorys)
            factories.push_back(entry.second);
        for (auto& factory : factories)
            factory->Load(module);
        this->LoadEnd();
    }
    void Register(int32_t type, std::shared_ptr<F> factory) {
        if (!factory) return;
        Factorys.insert_or_assign(type, factory);
        if (this->State != ModelCompBaseState::Close)
            factory->Load(this->ModelCompBase<void>::MyModule);
    }
    // The factory of TYPE, or nullptr.
    F* Find(int32_t type) const {
        auto it = Factorys.find(type);
        return it == Factorys.end() ? nullptr : it->second.get();
    }
};

} // namespace ormek
