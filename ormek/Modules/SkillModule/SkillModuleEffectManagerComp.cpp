/*
 * Makes effect objects from templates cached by id. The first request for an id loads its template
 * through the owning module, and later ones copy the cached template without loading again.
 */
#include "ormek/Modules/SkillModule/SkillModuleEffectManagerComp.h"

#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "ormek/ModelBase.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/SkillModule/SkillModule.h"

namespace ormek {

void SkillModuleEffectManagerComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<SkillModule>::Load(module, agr);
    LoadEnd();
}

engine::GameObject* SkillModuleEffectManagerComp::CreateEffect(int32_t EffectId,
                                                               engine::Transform* Parent) {
    std::string id = std::to_string(EffectId);
    auto it = Effects.find(EffectId);
    if (it == Effects.end()) {
        ModelBase* module = ModelCompBase<void>::MyModule;
        auto prefab = module ? module->LoadAsset<engine::Prefab>("Effects/" + id, id) : nullptr;
        if (!prefab) {
            engine::Debug::LogError("特效加载失败 = " + id);
            return nullptr;
        }
        // Stored only after a successful load, so the map never gains a null template and the
        // dereference below is valid.
        it = Effects.emplace(EffectId, std::move(prefab)).first;
    }
    engine::GameObject* go = engine::Instantiate(*it->second, Parent, false);
    // Without a parent, the copy keeps the transform that Instantiate gave it.
    if (go && Parent) {
        go->transform()->SetLocalPosition(glm::vec3(0));
        go->transform()->SetLocalScale(glm::vec3(1));
        // glm's constructor takes w first, so this is the identity rotation.
        go->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    }
    return go;
}

} // namespace ormek
