#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class Image;
class Light;
}  // namespace engine

namespace game {

/// The scare of a catch, on the clown beside its catching behaviours, which call Strike at the
/// blow (or, when no blow came, at the laugh). From then on, every frame after the camera has
/// been turned onto the clown's face: the face light comes on under the face, flickering; the
/// view punches in on the face (the field of view narrows to `zoomFieldOfView` in 0.14 s); the
/// camera shakes for a moment; a pale flash fills the screen and dies away in about 0.3 s; and a
/// dark red vignette closes in for 1.6 s, then fades in a second. With reduced motion
/// (ComfortSettings) there is no zoom, no shake and no flash, and the vignette comes gently (over
/// a second) and stays light. Nothing here changes the catch
/// itself: its timeline, the camera's aim and the clown's place are its behaviours'. No random
/// draws (the shake is a fixed wobble), so seeded runs stay as they were.
/// Trace: `scare` with `flash`, `shake`, `zoom` (booleans) and `vignette` (its full strength).
class ClownScare final : public engine::Behaviour {
 public:
  /// The light under the clown's face, off until the strike.
  engine::Ref<engine::Light> faceLight;
  /// The face light's intensity once lit.
  float lightIntensity = 2.6f;
  /// The main camera's field of view (degrees) once the view has punched in.
  float zoomFieldOfView = 40.0f;

  /// The strike: starts the scare; later calls do nothing.
  void Strike();

  void LateUpdate() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

  // Read by tests: this frame's effect, 0 when none.
  bool struck() const { return struck_; }
  float flashAlpha() const { return flash_; }
  float shakeDegrees() const { return shake_; }
  float vignetteAlpha() const { return vignette_; }
  float zoom() const { return zoom_; }

 private:
  void BuildOverlay();

  bool struck_ = false;
  bool reduced_ = false;
  double struckAt_ = 0.0;
  float baseFieldOfView_ = 60.0f;
  float flash_ = 0.0f;
  float shake_ = 0.0f;
  float vignette_ = 0.0f;
  float zoom_ = 0.0f;
  engine::Ref<engine::Camera> camera_;
  engine::Ref<engine::GameObject> overlay_;
  engine::Ref<engine::Image> flashImage_;
  engine::Ref<engine::Image> vignetteImage_;
};

}  // namespace game
