#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace kit::fps {

/// Looking around, on the player object. Yaw turns the player's body (its transform, about
/// world up); pitch turns the view camera (a child) about its local x, clamped to
/// [minPitch, maxPitch] degrees (positive looks down).
///
/// Input source, chosen once in Start by KitHooks::useOnScreenInput (an empty hook answers
/// "standard"): on-screen input reads the virtual axes "Camera X" / "Camera Y" and leaves the
/// cursor visible and unlocked; standard input reads the engine's "Mouse X" / "Mouse Y" plus
/// "Camera X" / "Camera Y" (the gamepad's right stick) and locks and hides the cursor while
/// the look is enabled. All four axes are screen pixels × 0.1 per frame; one unit turns the
/// view by TurnPerUnit(sensitivity) degrees: kDegreesPerUnit × turnScale × sensitivity ^
/// sensitivityCurve (linear with the defaults). A curve below 1 lets a slider over a wide range
/// (a 20× span) keep its top controllable while its bottom still turns briskly. With
/// KitHooks::invertLook answering true, looking up turns the view down (every source).
///
/// The look keeps its own yaw and pitch, but takes over whatever rotation code gave the body
/// or the camera since it last wrote them, so a pose placed by code stays and turning goes on
/// from there. With `lookEnabled` cleared the look writes nothing to either rotation (the game
/// turns the camera itself); at time scale 0 (paused) input does not turn the view.
class FirstPersonLook final : public engine::Behaviour {
 public:
  /// Degrees turned per axis unit (10 pixels of drag or mouse motion) at sensitivity 1.
  static constexpr float kDegreesPerUnit = 2.0f;

  /// The view camera; when unset, the first child of the player with a Camera.
  engine::Ref<engine::Camera> playerCamera;
  /// Multipliers of the horizontal and vertical turn, read every frame.
  float sensitivityX = 1.0f;
  float sensitivityY = 1.0f;
  /// Degrees per unit at sensitivity 1, as a multiple of kDegreesPerUnit.
  float turnScale = 1.0f;
  /// The exponent applied to the sensitivity (1: linear).
  float sensitivityCurve = 1.0f;
  /// Pitch limits in degrees: negative looks up, positive looks down.
  float minPitch = -80.0f;
  float maxPitch = 80.0f;
  bool lookEnabled = true;

  /// Degrees one axis unit turns at this sensitivity (see above).
  float TurnPerUnit(float sensitivity) const;

  /// The camera the look turns (see `playerCamera`); null when there is none.
  engine::Camera* ViewCamera() const;
  /// Body yaw (degrees about world up, 0 faces +z, positive turns right) and camera pitch.
  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  /// True once Start chose the on-screen input source.
  bool usesOnScreenInput() const { return onScreen_; }

  /// Turns the body to `yawDegrees` and the camera to `pitchDegrees` (clamped) now, whether or
  /// not the look is enabled; the per-frame look goes on from there.
  void SetLookAngles(float yawDegrees, float pitchDegrees);
  /// Turns body and camera so the camera looks at `worldPoint` (pitch clamped).
  void LookAt(const glm::vec3& worldPoint);
  /// Turns the body only, keeping the camera's pitch as it is now.
  void SetYaw(float yawDegrees);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  /// The first child of `player` with a Camera (then any descendant's, inactive included).
  static engine::Camera* FindChildCamera(const engine::GameObject& player);

 private:
  /// Takes over rotations written by others since the last write.
  void Adopt();
  void Write();
  void ApplyCursor(bool lookActive);

  float yaw_ = 0.0f;
  float pitch_ = 0.0f;
  glm::quat writtenBody_{0, 0, 0, 0};  // what the look last wrote (zero: nothing yet)
  glm::quat writtenCamera_{0, 0, 0, 0};
  bool onScreen_ = false;
  bool sourceChosen_ = false;
  bool cursorLocked_ = false;  // the look locked the cursor and has not released it
};

}  // namespace kit::fps
