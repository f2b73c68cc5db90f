#pragma once
// The dispatch table of the root manager and its per-frame and per-physics-step passes.
//
// Each pass first applies the removals, then the additions queued while an earlier pass ran,
// then walks the table in insertion order and calls every started module that takes part
// (IUpdataMode each frame, IFixedUpdateMode each physics step). While a pass walks the table,
// starts and closes are queued, so a module started from inside another module's update joins
// at the next pass.
#include <memory>
#include <nlohmann/ordered_map.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "ormek/ModelBase.h"

namespace ormek {

class ModuleManagerBase : public engine::Behaviour {
public:
    // Name -> module, iterated in insertion order.
    using ModuleTable = nlohmann::ordered_map<std::string, std::shared_ptr<ModelBase>>;

    // Empties the dispatch table and the two pending lists.
    virtual void Init();
    // True when the dispatch table holds MODULENAME.
    virtual bool IsKeepModule(const std::string& moduleName) const;

    // Enters _MODEL under MODULENAME (replacing an entry), or queues it during a pass.
    void StartModule(const std::string& moduleName, std::shared_ptr<ModelBase> _Model);
    // Removes MODULENAME, or queues the removal during a pass (dropping a start of that name
    // queued before it in the same pass).
    void CloseModule(const std::string& moduleName);
    const ModuleTable& Models() const { return modules; }
    bool initialised() const { return initialised_; }

    // Engine callbacks: the frame pass and the physics pass.
    void Update() override;
    void FixedUpdate() override;

protected:
    ModuleTable modules;
    bool Lock = false;
    std::vector<std::shared_ptr<ModelBase>> AddTmpmodels;
    std::vector<std::string> RemoveTmpmodels;
    bool initialised_ = false;

private:
    template <class Visit> void RunPass(Visit&& visit);
};

} // namespace ormek
