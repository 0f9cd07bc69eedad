#pragma once

#include "engine/core/Behaviour.h"

namespace game {

/// Placeholder level content: the way out of a stand-in level room. On a trigger volume
/// ("Exit", layer "Ignore Raycast"), the first collider tagged "Player" to enter hides the pause
/// button and ends the level as won through GamePlayScript::LevelWin. Later entries do nothing.
/// Goes away with the placeholder rooms, when each level brings its own director and exit.
class PlaceholderExit final : public engine::Behaviour {
 public:
  /// In the fixed step, once per collider entering the volume.
  void OnTriggerEnter(engine::Collider& other) override;
  void Reflect(engine::Reflector& r) override {}

  bool reached() const { return reached_; }

 private:
  bool reached_ = false;
};

}  // namespace game
