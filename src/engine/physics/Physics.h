#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Screen.h"

namespace engine {

class CharacterController;
class Collider;
class Engine;
class GameObject;
class Rigidbody;
enum class CollisionFlags : unsigned;

/// The first thing a ray met.
struct RaycastHit {
  Collider* collider = nullptr;
  /// The rigid body's object when the collider belongs to a body, else the collider's object.
  GameObject* gameObject = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

/// A line for a debugging overlay; drawing it has no effect on play.
struct DebugLine {
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  glm::vec4 colour{1.0f};
  double until = 0.0;  ///< real time after which it is dropped
};

/// The physics of one engine (engine.Singleton<Physics>(), installed by the first collider or
/// body, or by InstallPhysics): colliders, rigid bodies, character controllers, trigger
/// events and ray queries. Each fixed step (FramePhase::FixedStep): colliders take their
/// objects' poses, bodies are simulated and written back, then trigger enter/exit events are
/// delivered. See docs/physics.md.
class Physics {
 public:
  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  /// The module of `engine`, installed on first use.
  static Physics& Of(Engine& engine);
  /// Hooks the module into the frame and installs engine.pickCollider; later calls do nothing.
  void Install(Engine& engine);

  /// The first collider on the ray within `maxDistance` on a layer in `layerMask`. Trigger
  /// volumes are met; a collider the ray starts inside is skipped (meshes excepted).
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit* hit,
               unsigned layerMask = kDefaultRaycastLayers);
  /// Makes every collider take its object's current pose and its own shape now (the fixed
  /// step does it anyway, and the first query of each frame takes the poses).
  void SyncTransforms();
  /// One fixed step of fixedDeltaTime: poses and shapes in, simulation, poses out, trigger
  /// events.
  void Step();

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  /// Debug lines of the current engine, kept for `seconds` of real time (0: this frame).
  static void DrawLine(const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour,
                       float seconds = 0.0f);
  static void DrawRay(const glm::vec3& from, const glm::vec3& direction, const glm::vec4& colour,
                      float seconds = 0.0f);
  /// Lines not yet expired.
  const std::vector<DebugLine>& debugLines();

  // Used by the components.
  void AddCollider(Collider& c);
  /// Also delivers OnTriggerExit for every pair the collider is in, inside the call.
  void RemoveCollider(Collider& c);
  /// Drops a collider that is being freed, without events.
  void ForgetCollider(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  CollisionFlags MoveCharacter(CharacterController& cc, const glm::vec3& motion);
  glm::vec3 BodyVelocity(const Rigidbody& b) const;
  void SetBodyVelocity(Rigidbody& b, const glm::vec3& v);
  void ApplyToBody(Rigidbody& b, const glm::vec3& force, bool impulse);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Installs the physics module into an engine (the app does this at start).
void InstallPhysics(Engine& engine);

}  // namespace engine
