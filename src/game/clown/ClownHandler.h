#pragma once

#include <vector>

#include "game/clown/ClownCatch.h"

namespace game {

/// The clown roaming a level on its own (levels 5 to 8, where the level set-up switches it and
/// its navigation agent on): it walks between randomly chosen patrol points and pauses at each;
/// once GameManager::isPlayerDetect is set (a sight ray met the player or the kid) it turns on the
/// player, and the catch cannot be escaped: the player loses every control, the view is held on
/// the clown, the clown walks up and blows smoke, the player faints, the clown laughs, the screen
/// fades to black and the level fails 9.3 s of game time after the notice.
///
/// Navigation decisions run on every fifth frame; only the camera turn runs every frame. While
/// GameManager::isPlayerEscaped is set (level 8's chase owns the clown) it does nothing at all.
/// The clown's animator needs "Walk1", "Idle", "Walk2", "Throw" and "Laugh".
class ClownHandler final : public CatchingClown {
 public:
  /// The patrol points; a scene must give at least one.
  std::vector<engine::Ref<engine::Transform>> positions;

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  // Read by tests and debug overlays.
  bool noticed() const { return onetime; }
  const engine::Transform* destination() const { return destinationPoint.get(); }

 private:
  void Patrol();
  void Chase();
  engine::Routine MoveAgain();
  engine::Routine PlayBlowSound();
  void PickPatrolPoint();

  int count = 0;
  engine::Ref<engine::Transform> destinationPoint;
  int rand = 0;
  bool once = false;
  bool onetime = false;
  /// Set 0.55 s into the blow routine: from then on no other is started.
  bool onetimeSound = false;
  /// The blow's one routine, started by the first decision in range; it runs on to the blow
  /// whether or not the player stays in range. One stopped before onetimeSound (the clown's
  /// object switched off) is started again by the next decision in range.
  engine::Coroutine blowing;
};

}  // namespace game
