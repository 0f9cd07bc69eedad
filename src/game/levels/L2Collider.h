#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class Collider;
}

namespace game {

/// The hiding place of level 2: the trigger volume that fills the ticket hut. While the player
/// stands inside it the on-screen hide button (L2Script::hideButton) is shown; walking out hides
/// it again. Colliders not tagged "Player" are ignored. The director switches this volume off
/// for good at the first hide, so the button is not offered again afterwards.
class L2Collider final : public engine::Behaviour {
 public:
  /// The player is inside the volume; cleared before the first frame.
  bool once = false;

  void Start() override { once = false; }
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Reflect(engine::Reflector& r) override {}

 private:
  void ShowHideButton(bool show);
};

}  // namespace game
