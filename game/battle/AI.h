#pragma once
// Steers a computer top: it picks a waypoint (a spawn point of the arena) or, once it has a
// kill, a victim, glides towards it, picks again on arrival, and after a collision now and
// then drops a time bomb.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class TuoLuoItem;

class AI : public engine::Behaviour {
public:
    engine::Ref<TuoLuoItem> tuoLuo;
    glm::vec3 tar_vec{0};

    // Seconds before the first decision; the opening is over by then.
    static constexpr float kFirstDecision = 5;
    static constexpr float kCheckMovePeriod = 2;

    // Picks a new target every 2 to 4 seconds, arrived or not.
    void OnAddForce();
    // After a collision stopped the top: a new target and, at 14 %, a time bomb.
    void OnCheckMove();
    void FindTarget();

    void Start() override;
    void Update() override;
};
