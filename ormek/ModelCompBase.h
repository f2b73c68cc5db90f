#pragma once
// A component: one part of a module. It loads when its module loads (or at once when added to
// a live module), reports the end of its loading with LoadEnd(), and starts with the module.
//
//   Close (new) -> Loading (Load) -> LoadEnd (LoadEnd) -> Start -> Close (Close / RemoveComp)
//
// A component whose loading is synchronous sets its state to LoadEnd and calls its module's
// LoadEnd() inside Load; one that waits for something calls LoadEnd() when it is done. A
// component that cannot load never reports load end, and its module never starts.
#include <cstdint>
#include <memory>

#include "ormek/Args.h"
#include "ormek/data/EnumNames.h"

namespace ormek {

enum class ModelCompBaseState : int32_t { Close = 0, Loading = 1, LoadEnd = 2, Start = 3 };
ORMEK_ENUM_NAMES(ModelCompBaseState, Close, Loading, LoadEnd, Start)

template <> class ModelCompBase<void> : public std::enable_shared_from_this<ModelCompBase<void>> {
public:
    virtual ~ModelCompBase() = default;

    ModelBase* MyModule = nullptr; // the owning module (which owns this component)
    ModelCompBaseState State = ModelCompBaseState::Close;

    virtual void Load(ModelBase* module, const Args& agr);
    virtual void LoadEnd();
    virtual void Start(const Args& agr);
    virtual void Close();
    virtual void ShowInspector() {}
};

// A component of the module class C; MyModule is also kept typed. Its Load needs C complete:
// a component header that only declares C says `extern template class ModelCompBase<C>;` and
// the module's .cpp file instantiates it (`template class ModelCompBase<C>;`).
template <class C> class ModelCompBase : public ModelCompBase<void> {
public:
    C* MyModule = nullptr;

    void Load(ModelBase* module, const Args& agr) override {
        ModelCompBase<void>::Load(module, agr);
        MyModule = dynamic_cast<C*>(module);
    }
    void Close() override {
        ModelCompBase<void>::Close();
        MyModule = nullptr;
    }
};

} // namespace ormek
