#pragma once

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "kit/fps/Interactable.h"
#include "kit/fps/OpenState.h"

namespace kit::fps {

class Inventory;

/// A hinged door, on the hinge object. The hinge carries the door box: its own BoxCollider a
/// little proud of the leaf on each face, the target the interaction ray must meet (switch it
/// off and the door cannot be used). The leaf is a child (with its solid BoxCollider and
/// renderer) lying along the hinge's +x, and the hinge's +z points to the outside. It swings about
/// the hinge's local y by `openAngle`: toward the outside when `outward`, else toward the inside,
/// eased, in `swingSeconds`; used mid-swing it turns back from where it is. The leaf's collider
/// follows (physics takes every collider's pose each fixed step and before the first ray of a
/// frame), so an open door lets the player and rays through.
///
/// Locks. `keyId`: the door opens only while the player's Inventory holds that item; trying
/// without it plays `lockedSound` and raises KitHooks::lockedDoorWithoutKey (an open door can
/// always be closed). `lockedExternally` (set by a code panel or the game): using the door does
/// nothing but play `lockedSound`.
///
/// Prompt: what using it would do now. "Locked" while it is held from outside, or closed with a
/// key lock the active InteractionManager's inventory cannot open (and for
/// `lockedPromptSeconds` after a try that found it locked); "Unlock" when closed with a key lock
/// and the key is carried; otherwise "Open" or "Close".
///
/// Hooks, when used while neither lock holds it: the door first starts to open or close, then
/// KitHooks::doorActivated is raised, then, when an outward door was closed or closing (so it
/// is now opening), KitHooks::outwardDoorStartedOpening.
class SwingDoor final : public Interactable {
 public:
  float openAngle = 90.0f;
  bool outward = false;
  float swingSeconds = 0.9f;
  bool startsOpen = false;
  /// Inventory id the door needs to open; empty: no key lock.
  std::string keyId;
  bool lockedExternally = false;
  float lockedPromptSeconds = 1.5f;
  std::string creakSound = "DoorCreak";
  /// Played when the door is used while locked; empty: silence.
  std::string lockedSound = "DoorLocked";

  OpenState state() const { return motion_.state(); }
  /// The hinge's current swing from closed, degrees about local y (negative toward +z).
  float currentAngle() const;

  /// What the player's use does, given what the player carries (see the class comment).
  void Activate(Inventory* carried);
  /// Opening and closing by the game: locks and hooks are not involved.
  void Open();
  void Close();
  /// Clears / sets lockedExternally.
  void Unlock() { lockedExternally = false; }
  void Lock() { lockedExternally = true; }

  std::string Prompt() const override;
  void Interact(InteractionManager& by) override;
  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Swing(bool open);
  void ShowLocked();
  void Place();
  OpenMotion motion_;
  glm::quat closedRotation_{1, 0, 0, 0};
  double lockedUntil_ = -1.0;
};

}  // namespace kit::fps
