#pragma once

#include "engine/core/Behaviour.h"

namespace game {

/// Level 4's truck trigger, inside the truck's cargo bay: the first time the player walks in,
/// the truck key (L4Script::truckKey) is used up — deactivated, and the player's interaction
/// manager stops regarding anything as held. It does not look at what the player holds; later
/// entries and contacts by anything not tagged "Player" do nothing.
class L4Collider final : public engine::Behaviour {
 public:
  bool once = false;

  void Start() override { once = false; }
  void OnTriggerEnter(engine::Collider& other) override;
  void Reflect(engine::Reflector& r) override {}
};

}  // namespace game
