/*
 * Copies effect templates through the game module and schedules each copy's destruction as soon as
 * it is made. Callers need not clean up, but must not keep the returned pointer beyond
 * TuoLuoItem::kEffectSeconds.
 */
#include "game/battle/BattleEffects.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/TuoluoModule.h"
#include "game/battle/TuoLuoItem.h"

namespace battleeffects {

engine::GameObject* Spawn(const std::string& name, const glm::vec3& position, float scale) {
    auto* game = TuoluoModule::InstanceOrNull();
    if (!game) return nullptr;
    engine::GameObject* effect = game->CreateObj("Effect", name);
    if (!effect) return nullptr;
    effect->transform()->SetPosition(position);
    effect->transform()->SetLocalScale(glm::vec3(scale));
    engine::Destroy(effect, TuoLuoItem::kEffectSeconds);
    return effect;
}

// Position and scale are left as CreateObj sets them under the parent; a null parent yields
// nullptr.
engine::GameObject* SpawnChild(const std::string& name, engine::Transform* parent) {
    auto* game = TuoluoModule::InstanceOrNull();
    if (!game || !parent) return nullptr;
    engine::GameObject* effect = game->CreateObj("Effect", name, parent);
    if (!effect) return nullptr;
    engine::Destroy(effect, TuoLuoItem::kEffectSeconds);
    return effect;
}

} // namespace battleeffects
