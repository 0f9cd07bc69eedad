#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Image;
class Slider;
}  // namespace engine

namespace game {

/// The first start's brightness calibration on the title screen. While ComfortSettings::
/// Calibrated() is false, once the first start's own dialogs are done (`policy`, the privacy
/// panel, closed), a card on the left of the screen shows "Adjust until the mark is barely
/// visible.", a mark at kMarkLevel on black (drawn through the brightness curve of the slider's
/// value, as the 3D picture would be), the slider (stored as it moves, so the scene behind
/// shows it at once), DONE (keeps the value) and SKIP (puts back the value it found); both store
/// Calibrated. The card takes presses only on itself and sits below the menu's canvas, so every
/// title-screen button and panel works as before while it shows.
class BrightnessCalibration final : public engine::Behaviour {
 public:
  static constexpr const char* kCardName = "CalibrationCanvas";
  /// The mark's level in the 3D picture's terms (0 black, 1 white).
  static constexpr float kMarkLevel = 0.006f;

  engine::Ref<engine::GameObject> policy;
  int sortingOrder = -1;  // below the menu's canvas (0): its panels cover the card

  void Reflect(engine::Reflector& r) override;
  void Update() override;
  void OnDestroy() override;

  bool isShown() const;
  void Done();
  void Skip();

 private:
  void Show();
  void Finish();
  void ShowMark();

  engine::Ref<engine::GameObject> card_;
  engine::Ref<engine::Slider> slider_;
  engine::Ref<engine::Image> mark_;
  float found_ = 1.0f;  // the brightness stored when the card showed
  bool shown_ = false;
};

}  // namespace game
