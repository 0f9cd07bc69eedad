#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class GameObject;
class NavMeshAgent;
class Text;
class Transform;
}  // namespace engine

namespace app {

/// Walks its character along patrol points on the navigation mesh, playing its walk state
/// while it moves and idling for a moment at each point. Decides every fifth frame.
class PatrolWalker final : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Transform>> points;
  float pause = 1.5f;
  std::string walkState = "Walk1";

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::NavMeshAgent* agent_ = nullptr;
  engine::Animator* animator_ = nullptr;
  size_t next_ = 0;
  float waited_ = 0.0f;
  int frame_ = 0;
};

/// Casts a ray from its object's forward axis toward a target each frame and says on a text
/// whether the target is seen or something stands in between.
class SightProbe final : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> target;
  engine::Ref<engine::Text> status;
  float range = 12.0f;

  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  int seen_ = -1;
};

/// A trigger volume that reports what enters and leaves it on a text and in the log.
class TriggerReporter final : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> status;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Reflect(engine::Reflector& r) override;
};

/// Swings its object about its local y axis with a tween, forth and back, for ever.
class SwingingDoor final : public engine::Behaviour {
 public:
  float openAngle = 95.0f;
  float seconds = 2.5f;

  void Start() override;
  void Reflect(engine::Reflector& r) override;
};

/// Moves its object between two points with a tween, forth and back (a stand-in walker).
class Pacer final : public engine::Behaviour {
 public:
  glm::vec3 to{0.0f};
  float seconds = 4.0f;

  void Start() override;
  void Reflect(engine::Reflector& r) override;
};

void RegisterRoomActorComponents();

}  // namespace app
