#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Animator;
class BoxCollider;
}  // namespace engine

namespace game {

/// The director of level 7, "The ring", on the level's root. The friend sits locked in the cage;
/// the keypad on the post by the cage (a kit code panel) unlocks the cage door "SecurityDoor",
/// and using that door (the kit hook in GameKitHooks calls Opened) ends the level.
///
/// Before its first frame it switches on the door boxes of two house doors (`door1`, `door2`)
/// and has the friend's animator (`kid`) play "Sit".
///
/// The closing sequence runs on game time: pause button hidden and HUD canvas off, 2 s, fade to
/// black, 1 s, GamePlayScript::LevelWin. It does not set GameManager::win first, so the clown can
/// still catch the player during those 3 s: when a catch has begun by the last step (the clown's
/// sight has met the player) or the level has failed, the sequence ends without the win and the
/// catch fails the level. Only the first use of the cage door starts a sequence; closing and
/// reopening the door starts no second one, so the level is won once.
class L7Script final : public engine::Behaviour {
 public:
  static engine::Ref<L7Script> Static;

  engine::Ref<engine::BoxCollider> door1;  ///< a house door's door box, enabled at the start
  engine::Ref<engine::BoxCollider> door2;  ///< likewise
  engine::Ref<engine::Animator> kid;       ///< the friend in the cage; needs the state "Sit"

  /// When created (with the level's root): publishes Static.
  void Awake() override;
  /// Before the first frame: `door1`, `door2` on; the friend "Sit".
  void Start() override;
  void Reflect(engine::Reflector& r) override;

  /// The cage door was used: starts LevelWin unless a closing sequence is already under way.
  void Opened();
  /// The closing sequence (see the class comment).
  engine::Routine LevelWin();

  /// True once Opened has started the closing sequence.
  bool closing() const { return closing_; }

 private:
  bool closing_ = false;
};

}  // namespace game
