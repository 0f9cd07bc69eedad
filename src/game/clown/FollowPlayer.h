#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class NavMeshAgent;
}  // namespace engine

namespace game {

/// A companion on a navigation agent that runs after the player ("Run") and stands ("Idle1")
/// once within the agent's stopping distance. Decides on every fifth frame; while the player
/// object is inactive (a cut scene) it keeps its last destination. Speed and stopping distance
/// are the agent's own, from the scene.
class FollowPlayer final : public engine::Behaviour {
 public:
  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override {}

 private:
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::NavMeshAgent> navMeshAgent;
  int count = 0;
};

}  // namespace game
