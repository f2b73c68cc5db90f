#include "ormek/Modules/ActorModule/ActorBase.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "ormek/Modules/ActorModule/ActorDataBase.h"

namespace ormek {

void ActorBase::Load(std::shared_ptr<ActorDataBase> _Config) {
    Config = std::move(_Config);
}

void ActorBase::Init() {
    // A component's Init may add or remove components: walk what was there when Init began.
    std::vector<CompPtr> comps = MyComps;
    for (auto& comp : comps)
        comp->Init();
}

void ActorBase::RemoveComp(const CompPtr& Comp) {
    auto it = std::find(MyComps.begin(), MyComps.end(), Comp);
    if (it == MyComps.end()) return;
    CompPtr kept = *it; // keep it alive through its Destroy
    MyComps.erase(it);
    kept->Destroy();
}

void ActorBase::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    std::vector<CompPtr> comps = MyComps;
    for (auto& comp : comps)
        comp->Destroy();
    engine::Destroy(this);
}

void ActorBase::Update() {
    if (destroyed_) return;
    float time = engine::Time::deltaTime();
    // A component may remove another (or itself) while the list is walked: walk a copy and
    // skip whatever left the list meanwhile.
    std::vector<CompPtr> comps = MyComps;
    for (auto& comp : comps) {
        if (destroyed_) return;
        if (std::find(MyComps.begin(), MyComps.end(), comp) == MyComps.end()) continue;
        comp->Updata(time);
    }
}

} // namespace ormek
