#include "ormek/ModelBase.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "ormek/Module_CoroutineComp.h"
#include "ormek/Module_TimerComp.h"

namespace ormek {

void LogMissingComp(const std::string& moduleName, const char* compName) {
    engine::Debug::LogError(moduleName + " No Load " + compName);
}

ModelBase::ModelBase() = default;

ModelBase::~ModelBase() {
    // Components kept alive elsewhere must not point at a module that is gone.
    for (auto& comp : MyComps)
        if (comp && comp->MyModule == this) comp->MyModule = nullptr;
}

void ModelBase::Load(const Args& agrs) {
    State = ModelBaseState::Loading;
    // By index, re-reading the length: components added while loading load too. A component
    // added while this module loads was already loaded by AddComp, so only the ones still in
    // their initial state are loaded here (each component loads once per module load).
    for (size_t i = 0; i < MyComps.size(); ++i) {
        CompPtr comp = MyComps[i];
        if (comp->State != ModelCompBaseState::Close) continue;
        comp->Load(this, agrs);
    }
    LoadEnd();
}

bool ModelBase::LoadEnd() {
    if (State == ModelBaseState::LoadEnd || State == ModelBaseState::Start) return false;
    for (auto& comp : MyComps)
        if (comp->State != ModelCompBaseState::LoadEnd) return false;
    State = ModelBaseState::LoadEnd;
    return true;
}

void ModelBase::Start(const Args& agr) {
    for (size_t i = 0; i < MyComps.size(); ++i) {
        CompPtr comp = MyComps[i];
        comp->Start(agr);
    }
    State = ModelBaseState::Start;
}

void ModelBase::Close() {
    for (size_t i = 0; i < MyComps.size(); ++i) {
        CompPtr comp = MyComps[i];
        comp->Close();
    }
    MyComps.clear();
    State = ModelBaseState::Close;
}

ModelBase::CompPtr ModelBase::AddComp(CompPtr Comp, const Args& agr) {
    if (!Comp) return Comp;
    MyComps.push_back(Comp);
    if (State == ModelBaseState::Close) return Comp;
    Comp->Load(this, agr);
    if (State == ModelBaseState::Start) Comp->Start(Args{std::any(this), std::any(agr)});
    return Comp;
}

void ModelBase::RemoveComp(const CompPtr& Comp) {
    if (!Comp) return;
    CompPtr keep = Comp; // the caller's reference may be the list entry itself
    auto it = std::find(MyComps.begin(), MyComps.end(), keep);
    if (it != MyComps.end()) MyComps.erase(it);
    keep->Close();
}

std::shared_ptr<CoroutineTask> ModelBase::StartCoroutine(engine::Routine routine) {
    if (!CoroutineComp) {
        LogMissingComp(ModuleName, "CoroutineComp");
        return nullptr;
    }
    return CoroutineComp->StartCoroutine(std::move(routine));
}

uint32_t ModelBase::VP(float start, std::function<void()> handler) {
    if (!TimerComp) {
        LogMissingComp(ModuleName, "TimerComp");
        return 0;
    }
    return TimerComp->VP(start, std::move(handler));
}

uint32_t ModelBase::VP(float start, int32_t interval, std::function<void()> handler) {
    if (!TimerComp) {
        LogMissingComp(ModuleName, "TimerComp");
        return 0;
    }
    return TimerComp->VP(start, interval, std::move(handler));
}

} // namespace ormek
