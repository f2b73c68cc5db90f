#pragma once
// An actor: a scene component that owns a list of actor components and drives them. A concrete
// actor adds its components (AddComp) and fills the attribute, skill release and skill accept
// slots with its special ones; the base never sets them.
//
//   auto* actor = go->AddComponent<Soldier>();
//   actor->Load(config);
//   actor->AttributeComp = actor->AddComp<SoldierAttributes>();
//   actor->Init();                          // Init of every component, in order
//   ...                                     // Updata of every component, every frame
//   actor->Destroy();                       // Destroy of every component, then the actor goes
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "ormek/Args.h"
#include "ormek/Modules/ActorModule/ActorCompBase.h"
#include "ormek/Modules/ActorModule/IActorBase.h"

namespace ormek {

class ActorDataBase;
template <class A> class ActorBaseAttributeComp;
template <class A> class AtcorBaseSkillReleaseComp;
template <class A> class AtcorBaseSkillAcceptComp;

class ActorBase : public engine::Behaviour, public IActorBase {
public:
    using CompPtr = std::shared_ptr<ActorCompBase<>>;

    // Set by Load.
    std::shared_ptr<ActorDataBase> Config;

    std::shared_ptr<ActorBaseAttributeComp<void>> AttributeComp;
    std::shared_ptr<AtcorBaseSkillReleaseComp<void>> SkillReleaseComp;
    std::shared_ptr<AtcorBaseSkillAcceptComp<void>> SkilllAcceptComp;

    void Load(std::shared_ptr<ActorDataBase> _Config) override;
    void Init() override;
    // A new CP, loaded with this actor and _AGR, appended to the components.
    template <class CP> std::shared_ptr<CP> AddComp(const Args& _Agr = {}) {
        static_assert(std::is_base_of_v<ActorCompBase<>, CP>, "CP must be an actor component");
        auto comp = std::make_shared<CP>();
        comp->Load(this, _Agr);
        MyComps.push_back(comp);
        return comp;
    }
    // Takes COMP out of the list, then destroys it; it is updated no more.
    void RemoveComp(const CompPtr& Comp) override;
    // Destroys every component (they stay listed), then removes this component from its scene
    // object at the end of the frame; the scene object stays.
    void Destroy() override;

    const std::vector<CompPtr>& GetMyComps() const { return MyComps; }

    void Update() override;

protected:
    // In the order they were added.
    std::vector<CompPtr> MyComps;

private:
    bool destroyed_ = false;
};

} // namespace ormek
