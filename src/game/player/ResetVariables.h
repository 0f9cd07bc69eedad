#pragma once

#include "engine/core/Behaviour.h"

namespace game {

/// Returns the per-level flags of GameManager to their start values when its object is created
/// (placed in the gameplay scene: on every load, before any component's first frame), so a
/// replayed or newly loaded level starts without the detection, escape, window-aim, shock, win
/// or game-over state of the last one, and with the on-screen input switched on. Settings,
/// the level clock and the rate-us counter are left as they are.
class ResetVariables final : public engine::Behaviour {
 public:
  void Awake() override;
};

}  // namespace game
