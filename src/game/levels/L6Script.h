#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class BoxCollider;
class GameObject;
}  // namespace engine

namespace game {

/// The director of level 6, "The back rooms", on the level's root. Before the first frame it
/// switches on the door boxes of three house doors (`door1..3`: the storeroom, the bathroom and
/// the clown's bedroom), puts out one of the candidate keys to the ring door as level 5 does
/// (ActiveRandomkey) and has the caged friend (`kid`) play "Sit". The level is won at its exit
/// trigger (L1Collider) behind the ring door.
class L6Script final : public engine::Behaviour {
 public:
  static engine::Ref<L6Script> Static;

  std::vector<engine::Ref<engine::GameObject>> keys;  ///< candidate key placements, inactive
  engine::Ref<engine::BoxCollider> door1;             ///< a house door's door box
  engine::Ref<engine::BoxCollider> door2;             ///< likewise
  engine::Ref<engine::BoxCollider> door3;             ///< likewise
  engine::Ref<engine::Animator> kid;                  ///< the friend; needs the state "Sit"

  /// When created (with the level's root): publishes Static.
  void Awake() override;
  /// Before the first frame: the three door boxes on, ActiveRandomkey, the friend "Sit".
  void Start() override;
  void Reflect(engine::Reflector& r) override;

  /// As L5Script::ActiveRandomkey.
  void ActiveRandomkey();
};

}  // namespace game
