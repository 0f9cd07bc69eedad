#pragma once

#include "engine/core/Behaviour.h"

namespace game {

/// A line of sight that discovers the player: every frame one ray from this object along its
/// forward axis, `Range` long; when the first thing it meets is tagged "Player" or "kid", it
/// sets GameManager::isPlayerDetect (never cleared here: being seen once is final for the
/// scene). Walls and any other collider in front block it. The hit object is the object of the
/// rigid body the collider belongs to, else the collider's own object.
class RayCaster final : public engine::Behaviour {
 public:
  float Range = 2.0f;  ///< length of the sight ray in world units

  /// Every frame while active and enabled.
  void Update() override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace game
