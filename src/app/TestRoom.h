#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class CanvasGroup;
class Light;
class Slider;
class Text;
class Transform;
}  // namespace engine

namespace app {

/// Drives the room the game opens in until the menus arrive: a lamp the button switches, a
/// slider for its brightness, a hint that fades in and out, and a camera that drifts slowly
/// so the room reads as 3D.
class TestRoom final : public engine::Behaviour {
 public:
  engine::Ref<engine::Light> lamp;
  engine::Ref<engine::Slider> brightness;
  engine::Ref<engine::Text> status;
  engine::Ref<engine::CanvasGroup> hint;
  engine::Ref<engine::AudioSource> click;
  engine::Ref<engine::Transform> view;

  void Start() override;
  void Update() override;
  /// Bound to the lamp button.
  void ToggleLamp();
  /// Bound to the brightness slider.
  void OnBrightness();
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Routine PulseHint();
  void ShowStatus();
  bool lampOn_ = true;
  float baseYaw_ = 0.0f;
};

/// Registers the test room's component with the scene loader.
void RegisterTestRoomComponents();

}  // namespace app
