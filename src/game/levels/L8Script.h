#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Animator;
class AudioSource;
class BoxCollider;
class GameObject;
}  // namespace engine

namespace game {

/// The director of level 8, under the level's root: when the level starts it switches two of the
/// house's door colliders on, stands the friend in "Idle1" and plays the escape sound 1.5 s of game
/// time later. Static publishes the friend's animator (hidden by the chasing clown's catch) and
/// the rescue scene set (shown by the level-8 ending).
class L8Script final : public engine::Behaviour {
 public:
  static engine::Ref<L8Script> Static;

  engine::Ref<engine::BoxCollider> door1;
  engine::Ref<engine::BoxCollider> door2;
  engine::Ref<engine::Animator> kid;
  engine::Ref<engine::GameObject> cutScene;
  engine::Ref<engine::AudioSource> escapeSound;

  void Awake() override;
  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Routine DelaySound();
};

}  // namespace game
