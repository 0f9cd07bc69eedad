#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

/// The director of level 5, "Inside", on the level's root. The key to the hall door lies in one
/// of several places, never the same twice: `keys` holds every candidate placement (all inactive
/// in the scene), and before the first frame ActiveRandomkey switches on one of them, drawn
/// uniformly through the engine's seeded random source (so `--seed` fixes the draw). The level is
/// won at its exit trigger (L1Collider); the clown's patrol is the level set-up's.
class L5Script final : public engine::Behaviour {
 public:
  static engine::Ref<L5Script> Static;

  std::vector<engine::Ref<engine::GameObject>> keys;  ///< candidate key placements, inactive

  /// When created (with the level's root): publishes Static.
  void Awake() override;
  /// Before the first frame: ActiveRandomkey.
  void Start() override;
  void Reflect(engine::Reflector& r) override;

  /// Activates one entry of `keys`, drawn uniformly; the others are left as they are. An empty
  /// array (or a drawn entry that names no object) is a fault of the scene: it is logged as an
  /// error and nothing is activated.
  void ActiveRandomkey();
};

/// The draw both key directors make: one entry of `keys`, uniformly through the engine's random
/// source, activated. `who` names the director in the error logged for an empty array or an empty
/// entry. Returns the activated key, or null.
engine::GameObject* ActivateOneKeyAtRandom(
    engine::Behaviour& who, const std::vector<engine::Ref<engine::GameObject>>& keys);

}  // namespace game
