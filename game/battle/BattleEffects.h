#pragma once
// Effects of the battle: a copy of a template of the game's bundle "Effect" that goes away
// one second later.
#include <string>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace battleeffects {

// At the world position POSITION with uniform scale SCALE; nullptr when it cannot be made.
engine::GameObject* Spawn(const std::string& name, const glm::vec3& position, float scale = 1);
// As a child of PARENT at its origin.
engine::GameObject* SpawnChild(const std::string& name, engine::Transform* parent);

} // namespace battleeffects
