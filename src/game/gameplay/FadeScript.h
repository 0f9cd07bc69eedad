#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class CanvasGroup;
}

namespace game {

/// The full-screen black overlay of the gameplay scene, reached through Static: fade to black
/// before a level ends or a cut scene cuts, and back from black after it.
///
/// Every fade runs on game time (it stands still at time scale 0). FadeIn drives the alpha
/// toward 3, not 1: the overlay is fully black after a third of a second (the canvas group
/// applies its alpha clamped) and stays black until the fade ends at 1 s. When a fade ends the
/// overlay keeps its last alpha; it stops blocking touches, unless GameManager.Fade was set,
/// which is cleared and schedules FadeOut 1.5 s later instead. Two fades started close together
/// both write the alpha each frame until each ends.
class FadeScript final : public engine::Behaviour {
 public:
  static engine::Ref<FadeScript> Static;

  engine::Ref<engine::CanvasGroup> fadeImg;  ///< the overlay's canvas group (a black image)

  /// When created: publishes Static.
  void Awake() override;
  void Reflect(engine::Reflector& r) override;

  /// Switches the overlay on, blocking touches, and fades it to black in 1 s.
  void FadeIn();
  /// Switches the overlay's image on and fades it from black to clear in 1 s.
  void FadeOut();
  /// As FadeIn, but slowly: to black in 2.5 s.
  void Blackout();

  /// Fades `cg`'s alpha linearly from `start` to `end` over `lerpTime` seconds of game time,
  /// then ends as described above.
  engine::Routine FadeCanvasGroup(engine::Ref<engine::CanvasGroup> cg, float start, float end,
                                  float lerpTime);
  /// The same routine, used by Blackout.
  engine::Routine SlowFadeCanvasGroup(engine::Ref<engine::CanvasGroup> cg, float start, float end,
                                      float lerpTime);

 private:
  /// FadeIn's and Blackout's first step: overlay on, blocking touches, alpha 0.
  bool ShowOverlay();
};

}  // namespace game
