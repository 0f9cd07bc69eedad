#pragma once

#include "engine/core/Behaviour.h"

namespace game {

/// Level 10's trigger, a level with no content: its flag is cleared before the first frame and
/// a contact changes nothing.
class L10Collider final : public engine::Behaviour {
 public:
  bool isFinalCollider = false;

  void Start() override { isFinalCollider = false; }
  void OnTriggerEnter(engine::Collider&) override {}
  void Reflect(engine::Reflector&) override {}
};

}  // namespace game
