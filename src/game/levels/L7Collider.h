#pragma once

#include "engine/core/Behaviour.h"

namespace game {

/// A trigger component level 7's scenes may carry. It has no behaviour: contacts do nothing.
class L7Collider final : public engine::Behaviour {
 public:
  void Reflect(engine::Reflector&) override {}
};

}  // namespace game
