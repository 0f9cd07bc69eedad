#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Animator;
class GameObject;
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace game {

/// What the patrolling clown and the escape chase share: the smoke and face references, the
/// clown's own animator and agent, and the catch itself: the controls taken from the player, the
/// blow, and the faint, laugh, fade and level fail.
class CatchingClown : public engine::Behaviour {
 public:
  /// The smoke cloud of the blow: shown at the blow, hidden when the clown laughs.
  engine::Ref<engine::GameObject> smoke;
  /// Where the player's camera is held during the catch (the clown's face).
  engine::Ref<engine::Transform> lookAtTarget;

  bool frozen() const { return isFreeze; }

 protected:
  /// Fetches the clown's own animator and navigation agent.
  void FetchBody();
  void PlayState(const char* state);
  /// The chase's speed and stopping distance, "Walk2", the notice sound and the warning haptic.
  void Announce(float speed, float stoppingDistance);
  /// The pause and hint buttons, the on-screen controls and the objective hidden, the heads-up
  /// canvas off, the camera's first child hidden, the player frozen and its look off, the
  /// camera's local angles zeroed; then PlayerCaught starts.
  void TakeTheControls();
  /// The smoke shown and the blow sound started unless it is playing; the scare's strike.
  void Blow();
  /// Strikes the clown's ClownScare, when it has one (once: later calls do nothing).
  void Scare();
  /// Holds the main camera on lookAtTarget.
  void TurnCamera();
  /// From the catch on, in game time: 4.5 s faint (and a medium-impact haptic), 5.0 s frozen and
  /// the blow stopped, 5.3 s the laugh and the smoke hidden, 7.8 s the fade to black, 9.3 s the
  /// level fails.
  engine::Routine PlayerCaught();

  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::NavMeshAgent> navMeshAgent;
  bool isFreeze = false;
};

/// The player object and the main camera of the level set-up; null while there is none.
engine::GameObject* LevelPlayer();
engine::GameObject* LevelCamera();

}  // namespace game
