#pragma once
// The time bomb: collects the tops inside its blast volume (its trigger collider) and, five
// seconds after it was dropped, destroys them all and credits the top that dropped it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class TuoLuoItem;

class Item_Bomb : public engine::Behaviour {
public:
    engine::Ref<TuoLuoItem> owner;
    std::vector<engine::Ref<TuoLuoItem>> tuoLuos; // in order of entry

    static constexpr float kFuseSeconds = 5;

    void Trigger();
    // The bombs that are ticking now, in drop order.
    static const std::vector<Item_Bomb*>& Ticking();

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnDestroy() override;
};
