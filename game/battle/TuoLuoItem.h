#pragma once
// The behaviour of one top, the player's and the computer's alike: it spins the top's
// visible part, keeps its name plate over it, turns a collision with another top into a push
// (attack against defence, the angle of the two courses and a growing chance of a critical
// hit), decides when the top dies, credits the kill to the top that touched it last, makes a
// killer grow and drops time bombs. Steering is done by PlayerInput or AI.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/PlayerData.h"
#include "game/data/TuoluoData.h"

namespace engine {
class GameObject;
class RectTransform;
class Rigidbody;
} // namespace engine

class TuoLuoItem : public engine::Behaviour {
public:
    TuoluoData data;
    engine::Ref<engine::Rigidbody> rbody;
    bool isdie = false;
    bool isMove = false;
    engine::Ref<engine::GameObject> joint1;
    engine::Ref<engine::RectTransform> uihead;
    glm::vec3 collisiondirection{0};
    engine::Ref<TuoLuoItem> lastEnemy;
    glm::vec3 Direction{0};
    float currCrit = 0;
    bool IsPlayer = false;
    bool IsBuff = false;
    int32_t killNum = 0;
    int32_t ObtainCoin = 0;
    int32_t ObtainExp = 0;
    float attach_Speed = 0;
    float attach_Attack = 0;
    float attach_Defense = 0;
    float attach_Crit = 0;

    float Speed() const { return data.Speed + attach_Speed; }
    float Attack() const { return data.Attack + attach_Attack; }
    float Defense() const { return data.Defense + attach_Defense; }
    float Crit() const { return data.Crit + attach_Crit; }

    void SetData(const TuoluoData& row) { data = row; }
    void SetUIHead(engine::RectTransform* head);
    // Applies FORCE to the body as an impulse.
    void AddForce(const glm::vec3& force);
    void OnDie();
    void KillEnemyed(TuoLuoItem* killtl);
    void UseItem(ItemType itype);
    // Push strength of a hit by ENEMY: (1 - s) x max(enemy attack - own defence, 0) + 1.5,
    // where s is the sine of the courses' angle in degrees taken as radians.
    float calculationofelasticity(const glm::vec3& point, const TuoLuoItem& Enemy) const;
    // Whether the hit by _DATA is critical; the chance grows with every hit received.
    bool checkCrit(const TuoLuoItem& _data);
    // Puts RECT over the world position WORLDPOS as the battle camera sees it.
    static void Do_SetUIPositionByWorldPos(engine::RectTransform* rectTransform,
                                           const glm::vec3& worldPos);

    // Seconds an effect lives.
    static constexpr float kEffectSeconds = 1;
    // Local height below which a running battle counts the top as fallen.
    static constexpr float kFallHeight = -0.2f;

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void Collide(TuoLuoItem* other, const glm::vec3& point);
};
