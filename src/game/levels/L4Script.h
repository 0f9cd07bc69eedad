#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class BoxCollider;
class GameObject;
}  // namespace engine

namespace kit::fps {
class InteractionManager;
}

namespace game {

/// The director of level 4, "The yard", on the level's root. The truck key (`truckKey`, a kit
/// pickup carried in the hand) opens the clown's truck; inside it the truck trigger
/// (L4Collider) uses the key up, and the main door key on the bay's wall calls
/// MainDoorKeyPickup: the house's main door becomes usable and "Enter into to house." shows
/// for 5 s. The shock at the first outward door is the kit hook's (GameKitHooks), not this.
class L4Script final : public engine::Behaviour {
 public:
  static engine::Ref<L4Script> Static;

  engine::Ref<engine::GameObject> truckKey;                      ///< the key to the truck
  engine::Ref<engine::BoxCollider> mainDoorCollider;             ///< the main door's door box
  engine::Ref<kit::fps::InteractionManager> interactionManager;  ///< the player's hand

  /// When created (with the level's root): publishes Static.
  void Awake() override;
  void Reflect(engine::Reflector& r) override;

  /// The main door key was picked up: the truck key goes, the main door's box comes on and the
  /// objective "Enter into to house." fades in, to fade out 5 s of game time later.
  void MainDoorKeyPickup();
  /// Waits 5 s of game time, then fades the objective panel out.
  engine::Routine DelayStoryFade();
};

}  // namespace game
