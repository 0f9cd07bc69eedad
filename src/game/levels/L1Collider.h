#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace game {

/// A level's exit: a trigger volume that ends the level the first time the player walks in. In
/// every level but 8 it is the plain win (the HUD goes, 2 s, a fade to black, 1 s, the win
/// panel); in level 8 the rescue ending (the clown and the controls go, the screen goes black
/// and comes back on the rescue scene with the friend's thanks for 6 s, then black and the final
/// panel). Both run on real time and set GameManager::win first, so a late catch cannot turn the
/// win into a loss.
class L1Collider final : public engine::Behaviour {
 public:
  bool once = false;

  void Start() override { once = false; }
  void OnTriggerEnter(engine::Collider& other) override;
  void Reflect(engine::Reflector& r) override {}

 private:
  engine::Routine LevelWin();
  engine::Routine StartCutScene();
};

}  // namespace game
