#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class CharacterController;
class Transform;
}  // namespace engine

namespace kit::fps {

/// Walking, crouching, jumping and falling of the player, on the player object next to its
/// engine::CharacterController; reads the virtual input ("Horizontal", "Vertical", "Jump",
/// "Crouch") every Update and moves the capsule on scaled time.
///
/// - Walking: "Horizontal" strafes along the body's right, "Vertical" goes along its facing
///   (both flattened onto the ground), at `speed` (`crouchSpeed` crouched); the input is
///   limited to length 1, so diagonals are not faster.
/// - Crouch: each press of "Crouch" toggles it. The capsule's height goes to `crouchHeight`
///   (feet kept on the ground) and the view camera down by the same amount, smoothly over
///   `crouchSeconds`. Standing up needs room above the head: under a low ceiling the player
///   stays crouched (and sinks back if something is met while rising).
/// - Jump: "Jump" pressed while grounded leaves the ground to reach `jumpHeight`; pressed while
///   crouched it stands up instead.
/// - Gravity: the physics module's, while not grounded; walking keeps to the ground over steps.
/// - Footsteps: every `footstepDistance` metres walked on the ground, one of "Footstep1".."3"
///   (never the same twice in a row) on the player's AudioSource, when it has one.
///
/// `playerFrozen`: no movement at all while set: no walking, jumping or crouch toggling and no
/// gravity either, so a player placed by code (in a hiding place, in a cut scene) stays exactly
/// where it was put. The fall speed is dropped, so unfreezing starts from rest.
///
/// The controller keeps no pose of its own: it moves the object from wherever it is each frame,
/// so a position set by code (also in another component's Awake) is where the next move starts.
class FirstPersonController final : public engine::Behaviour {
 public:
  float speed = 4.5f;         ///< metres per second, standing
  float crouchSpeed = 2.0f;   ///< metres per second, crouched
  float jumpHeight = 0.5f;    ///< metres
  float crouchHeight = 1.3f;  ///< capsule height crouched, metres (eye 1.1 m)
  float crouchSeconds = 0.25f;
  float footstepDistance = 1.6f;  ///< metres walked per footstep sound
  float footstepVolume = 0.6f;
  bool playerFrozen = false;

  /// Touching walkable ground after the last move.
  bool isGrounded() const;
  /// True while crouched or going down (false while standing or rising).
  bool isCrouching() const { return crouchWanted_; }
  /// 0 standing .. 1 fully crouched.
  float crouchAmount() const { return crouch_; }
  /// Crouches or stands up (standing waits for room above the head); what "Crouch" toggles.
  void SetCrouching(bool crouch);
  void ToggleCrouch() { SetCrouching(!crouchWanted_); }
  /// The controller's capsule; null when the object has none.
  engine::CharacterController* characterController() const;
  /// Metres walked on the ground since the start.
  float distanceWalked() const { return walked_; }

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  /// Room to stand up: nothing solid between the crouched head and the standing height.
  bool HasHeadroom() const;
  void ApplyCrouch(engine::CharacterController& cc);
  void Footsteps(float moved);
  engine::Transform* ViewTransform() const;

  // The capsule's height and centre and the view's local y when standing, taken in Start.
  float standHeight_ = 2.0f;
  float standCenterY_ = 1.0f;
  float standEye_ = 1.6f;
  bool crouchWanted_ = false;
  float crouch_ = 0.0f;
  float appliedCrouch_ = 0.0f;
  float fallSpeed_ = 0.0f;
  float walked_ = 0.0f;
  float sinceStep_ = 0.0f;
  int lastFootstep_ = -1;
  bool footstepClipMissingLogged_ = false;
};

}  // namespace kit::fps
