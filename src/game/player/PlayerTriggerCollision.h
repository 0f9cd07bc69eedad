#pragma once

#include "engine/core/Behaviour.h"

namespace game {

/// A trigger volume that only remembers, in a flag of its own that nothing reads, that a
/// collider tagged "Reset" has entered it since its first frame. It has no effect on play.
class PlayerTriggerCollision final : public engine::Behaviour {
 public:
  /// Before the first frame: clears the flag.
  void Start() override;
  /// Sets the flag when the entering collider's object is tagged "Reset".
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  bool once_ = false;
};

}  // namespace game
