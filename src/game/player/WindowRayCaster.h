#pragma once

#include "engine/core/Behaviour.h"

namespace game {

/// The player's aim at the window that opens: every frame one ray from this object along its
/// forward axis, `Range` long, written to GameManager::isWindowRaycaster —
/// - first hit on the object named "WindowOpener": set;
/// - first hit on anything else: left as it is (so turning from the opener straight onto a
///   nearby wall keeps it set);
/// - nothing within `Range`: cleared.
/// While the object is inactive the flag keeps its last value. The hit object is the object of
/// the rigid body the collider belongs to, else the collider's own object.
class WindowRayCaster final : public engine::Behaviour {
 public:
  float Range = 2.0f;  ///< length of the aim ray in world units

  /// Every frame while active and enabled.
  void Update() override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace game
