#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {
class Animator;
class GameObject;
class NavMeshAgent;
class Transform;
}  // namespace engine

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
class ClownHandler final : public engine::Behaviour {
 public:
  /// The patrol points; a scene must give at least one.
  std::vector<engine::Ref<engine::Transform>> positions;
  /// The smoke cloud of the blow: shown at the blow, hidden when the clown laughs.
  engine::Ref<engine::GameObject> smoke;
  /// Where the player's camera is held from the notice on (the clown's face).
  engine::Ref<engine::Transform> lookAtTarget;

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  // Read by tests and debug overlays.
  bool noticed() const { return onetime; }
  bool frozen() const { return isFreeze; }
  const engine::Transform* destination() const { return destinationPoint.get(); }

 private:
  void Patrol();
  void Chase();
  /// The notice: chase speed and range, the notice sound and the warning haptic.
  void AttackTarget();
  /// Everything the player loses at the notice, then the catch itself.
  void TakeTheControls();
  engine::Routine MoveAgain();
  engine::Routine PlayBlowSound();
  engine::Routine PlayerCaught();
  void PickPatrolPoint();

  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::NavMeshAgent> navMeshAgent;
  int count = 0;
  engine::Ref<engine::Transform> destinationPoint;
  int rand = 0;
  bool once = false;
  bool onetime = false;
  bool isFreeze = false;
  bool onetimeSound = false;
};

}  // namespace game
