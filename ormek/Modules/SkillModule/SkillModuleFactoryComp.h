#pragma once
// The skill factories by skill type (see ModuleFactoryCompBase for when they load).
#include <cstdint>
#include <memory>

#include "ormek/Modules/ActorModule/ModuleFactoryCompBase.h"
#include "ormek/Modules/SkillModule/ISkillFactory.h"

namespace ormek {

class SkillModule;

class SkillModuleFactoryComp : public ModuleFactoryCompBase<SkillModule, ISkillFactory> {
public:
    OrderedMap<int32_t, std::shared_ptr<ISkillFactory>>& SkillModelFactorys = Factorys;

    void RegisterSkill(int32_t SkillType, std::shared_ptr<ISkillFactory> SkillFactory) {
        Register(SkillType, std::move(SkillFactory));
    }
};

} // namespace ormek
