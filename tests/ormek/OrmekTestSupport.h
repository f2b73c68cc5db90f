#pragma once
// Small modules and components for the framework tests: they record what happens to them.
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "ormek/IFixedUpdateMode.h"
#include "ormek/IUpdataMode.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/ModelCompBase.h"

namespace ormektest {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Loads synchronously.
class SyncComp : public ormek::ModelCompBase<> {
public:
    std::string label = "Sync";
    ormek::Args startArgs;
    int loads = 0;
    void Load(ormek::ModelBase* module, const ormek::Args& agr) override {
        ++loads;
        Calls().push_back(label + ".Load");
        ModelCompBase<>::Load(module, agr);
        ModelCompBase<>::LoadEnd();
    }
    void Start(const ormek::Args& agr) override {
        Calls().push_back(label + ".Start");
        startArgs = agr;
        ModelCompBase<>::Start(agr);
    }
    void Close() override {
        Calls().push_back(label + ".Close");
        ModelCompBase<>::Close();
    }
};

// Stays Loading until the test calls LoadEnd().
class AsyncComp : public ormek::ModelCompBase<> {};

// Cannot load: logs and never reports load end.
class FailComp : public ormek::ModelCompBase<> {
public:
    void Load(ormek::ModelBase*, const ormek::Args&) override {
        engine::Debug::LogError("FailComp cannot load");
    }
};

// A module whose Load adds what the test put in `comps`, and which records its calls. N makes
// distinct classes (and names: "Probe<1>", "Probe<2>", ...).
template <int N>
class Probe : public ormek::ManagerContorBase<Probe<N>>,
              public ormek::IUpdataMode,
              public ormek::IFixedUpdateMode {
public:
    using Base = ormek::ManagerContorBase<Probe<N>>;
    std::vector<std::shared_ptr<ormek::ModelCompBase<>>> comps;
    std::function<void()> onUpdate;
    std::function<void()> onFixedUpdate;
    ormek::Args loadArgs, startArgs;
    int updates = 0, fixedUpdates = 0;

    std::string Tag() const { return "Probe" + std::to_string(N); }

    using Base::Load;
    void Load(const ormek::Args& agr) override {
        Calls().push_back(Tag() + ".Load");
        loadArgs = agr;
        for (auto& c : comps)
            this->AddComp(c);
        Base::Load(agr);
    }
    bool LoadEnd() override {
        bool done = Base::LoadEnd();
        if (done) Calls().push_back(Tag() + ".LoadEnd");
        return done;
    }
    void Start(const ormek::Args& agr) override {
        Calls().push_back(Tag() + ".Start");
        startArgs = agr;
        Base::Start(agr);
    }
    void Update(float) override {
        ++updates;
        Calls().push_back(Tag() + ".Update");
        if (onUpdate) onUpdate();
    }
    void FixedUpdate() override {
        ++fixedUpdates;
        Calls().push_back(Tag() + ".FixedUpdate");
        if (onFixedUpdate) onFixedUpdate();
    }
};

// A module without per-frame calls.
class Quiet : public ormek::ManagerContorBase<Quiet> {};

inline int AnyInt(const std::any& a) {
    return std::any_cast<int>(a);
}

} // namespace ormektest
