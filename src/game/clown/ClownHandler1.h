#pragma once

#include "game/clown/ClownCatch.h"

namespace game {

/// The clown's escape chase of level 8: switched on (with GameManager::isPlayerEscaped set) when
/// the player breaks out, it runs the clown after the player at 4 m/s. Whenever the straight-line
/// distance to the player drops below `range` (through walls and floors alike; tested every
/// frame) the catch begins: 0.55 s later the game is over, the friend vanishes, the player loses
/// every control with the view held on the clown, the smoke is blown, and the level fails 9.3 s
/// after that. It must stay off until the escape: a clown already in range would catch at once.
/// The clown's animator needs "Walk2", "Throw" and "Laugh".
class ClownHandler1 final : public CatchingClown {
 public:
  /// Catch distance in metres (straight line).
  float range = 4.0f;

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  bool chasing() const { return onetime; }
  bool caught() const { return once; }

  /// Hides the friend when the catch begins; filled in by RegisterLevelComponents (level 8's
  /// director holds the friend).
  static void (*hideFriend)();

 private:
  engine::Routine PlayBlowSound();

  float distance = 0.0f;
  int count = 0;
  bool once = false;
  bool onetime = false;
  bool onetimeSound = false;
};

}  // namespace game
