#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "kit/fps/KitHooks.h"

namespace engine {
class AudioSource;
class CanvasGroup;
class Light;
class Slider;
class Text;
}  // namespace engine

namespace app {

/// Drives the room the game opens in until the menus arrive: a lamp the button switches, a
/// slider for its brightness, a hint that fades in and out, and the hooks the room adds to the
/// first-person kit (on-screen input, haptics for locks and codes, a sound when something held
/// is let go, a line in the log when a door is used). The game's own hooks come back when the
/// room goes.
class TestRoom final : public engine::Behaviour {
 public:
  engine::Ref<engine::Light> lamp;
  engine::Ref<engine::Slider> brightness;
  engine::Ref<engine::Text> status;
  engine::Ref<engine::CanvasGroup> hint;
  engine::Ref<engine::AudioSource> click;
  /// Played when the player lets go of something held.
  engine::Ref<engine::AudioSource> drop;

  void Awake() override;
  void Start() override;
  /// The back key returns to the main menu.
  void Update() override;
  void OnDestroy() override;
  /// Bound to the lamp button.
  void ToggleLamp();
  /// Bound to the brightness slider.
  void OnBrightness();
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Routine PulseHint();
  void ShowStatus();
  bool lampOn_ = true;
  kit::fps::KitHooks gameHooks_;
};

/// Registers the test room's component with the scene loader.
void RegisterTestRoomComponents();

}  // namespace app
