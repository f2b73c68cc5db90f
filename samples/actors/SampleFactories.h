#pragma once
// The sample's factories: fighters (actor type 1) from the fighter table, each built from its
// body template and given its parts and skill; bolt skills (skill type 1) from the skill table.
#include <functional>
#include <memory>

#include "ormek/Modules/ActorModule/IActorFactory.h"
#include "ormek/Modules/SkillModule/ISkillFactory.h"

namespace sample {

class ActorSampleModule;

class FighterFactory : public ormek::IActorFactory {
public:
    explicit FighterFactory(ActorSampleModule* sample) : sample_(sample) {}
    void Load(ormek::ModelBase* Model) override;
    void Create(int32_t Id, std::function<void(ormek::ActorBase*)> CallBack) override;

private:
    ActorSampleModule* sample_; // owns the tables and the bodies' bundle; outlives the factory
};

class BoltSkillFactory : public ormek::ISkillFactory {
public:
    explicit BoltSkillFactory(ActorSampleModule* sample) : sample_(sample) {}
    void Load(ormek::ModelBase* Model) override;
    std::shared_ptr<ormek::SkillBase> Create(ormek::ActorBase* Actor, int32_t Id) override;

private:
    ActorSampleModule* sample_;
};

} // namespace sample
