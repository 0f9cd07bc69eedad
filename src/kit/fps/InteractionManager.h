#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Collider;
class Engine;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace kit::fps {

class Interactable;
class Inventory;

/// The player's hands (on the player or its camera). Each Update it casts the aim ray from the
/// view camera along its forward axis, up to `range`, with the physics ray (default layers, so
/// objects on "Ignore Raycast" are looked through; trigger volumes on other layers stop it).
/// An active, enabled Interactable that can be used now on the hit object itself (the object of
/// the rigid body the hit collider belongs to, else the collider's own object; parents are not
/// searched) becomes the target; when the virtual button "Interact" goes down that frame the
/// target is used, or, with nothing aimed at, the held object is dropped.
///
/// One object can be held: it sits on the hand anchor under the camera with its colliders off
/// and its rigid body kinematic, until Drop puts it down in front of the player (colliders and
/// body as they were) and raises KitHooks::heldObjectDropped.
class InteractionManager final : public engine::Behaviour {
 public:
  /// Where the aim ray starts, along its +z; the main camera's transform when unset.
  engine::Ref<engine::Transform> viewCamera;
  /// Longest reach of the aim ray, metres.
  float range = 2.5f;
  /// Where a held object sits; when unset, a "Hand" object is made under the view camera at
  /// `handOffset` the first time something is held.
  engine::Ref<engine::Transform> hand;
  glm::vec3 handOffset{0.25f, -0.25f, 0.5f};
  /// How far in front of the eye a dropped object is put (nearer when a wall is closer).
  float dropDistance = 0.8f;
  /// The player's inventory; when unset, the first Inventory on this object or an ancestor.
  engine::Ref<Inventory> inventory;

  /// The most recently enabled manager of the engine that is still enabled; null if none.
  static InteractionManager* Active(engine::Engine& engine);

  /// What the aim ray found this frame; null when nothing usable is aimed at.
  Interactable* target() const;
  /// What the HUD shows: the target's prompt; with nothing aimed at, the held pickup's
  /// heldPrompt ("Drop" for anything else held), or "".
  std::string prompt() const;
  /// The object in the hand; null when none.
  engine::GameObject* heldObject() const;
  /// The view transform the ray starts from now (null without a camera).
  engine::Transform* ViewTransform() const;
  /// The player's inventory (see `inventory`); null when there is none.
  Inventory* FindInventory() const;

  /// Casts the aim ray now and updates the target (Update does it every frame).
  void Aim();
  /// Uses the target, or drops the held object with nothing aimed at (what "Interact" does).
  void Interact();
  /// Puts `go` in the hand (dropping what was held first).
  void Hold(engine::GameObject& go);
  /// Lets go of the held object: it is put in front of the player, its colliders and body come
  /// back, its pickup id leaves the inventory, and KitHooks::heldObjectDropped is raised.
  /// Nothing when nothing is held.
  void Drop();
  /// Forgets the held object without touching it: it stays where it is (still in the hand,
  /// colliders off) and the manager holds nothing. The inventory is left as it is.
  void ClearHeldObject();
  /// Plays a named clip on the manager's own, non-spatial sound source.
  void PlaySound(const std::string& clipName);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Transform* HandAnchor();

  engine::Ref<Interactable> target_;
  engine::Ref<engine::GameObject> held_;
  std::vector<engine::Ref<engine::Collider>> heldColliders_;
  engine::Ref<engine::Rigidbody> heldBody_;
  bool heldBodyWasKinematic_ = false;
  engine::Ref<engine::GameObject> sound_;
};

}  // namespace kit::fps
