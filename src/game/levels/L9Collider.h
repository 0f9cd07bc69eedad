#pragma once

#include "engine/core/Behaviour.h"

namespace game {

/// Level 9's trigger, a level with no content: its flag is cleared before the first frame and
/// it has no contact handling.
class L9Collider final : public engine::Behaviour {
 public:
  bool isWashroom = false;

  void Start() override { isWashroom = false; }
  void Reflect(engine::Reflector&) override {}
};

}  // namespace game
