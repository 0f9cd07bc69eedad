#pragma once

#include "engine/core/Behaviour.h"

namespace game {

/// Level 8's escape trigger, in the side yard just outside the kitchen's side door: the first
/// time the player walks in, the player counts as escaped (GameManager::isPlayerEscaped) and
/// the clown's escape chase (ClownHandler1 on Game_Controller's clown) is switched on, so the
/// patrol falls silent and the clown comes after the player. Later entries and contacts by
/// anything not tagged "Player" (the friend following, the clown's feet) do nothing.
class L8Collider final : public engine::Behaviour {
 public:
  bool once = false;

  void Start() override { once = false; }
  void OnTriggerEnter(engine::Collider& other) override;
  void Reflect(engine::Reflector& r) override {}
};

}  // namespace game
