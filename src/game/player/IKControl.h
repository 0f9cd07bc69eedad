#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace game {

/// Pins the hands and feet of an animated character to target points, and switches its body
/// between animation and ragdoll physics.
///
/// The engine gives the IK pass only to behaviours on the animator's own object, so this
/// component goes on `player`, the object with the Animator (elsewhere it never gets the pass;
/// Awake says so in the log).
class IKControl final : public engine::Behaviour {
 public:
  /// The four limb targets; each may be empty. In scene data the entries are the fields
  /// "IKPoints.rightHand", "IKPoints.leftHand", "IKPoints.rightFoot", "IKPoints.leftFoot".
  struct IKPointsClass {
    engine::Ref<engine::Transform> rightHand;
    engine::Ref<engine::Transform> leftHand;
    engine::Ref<engine::Transform> rightFoot;
    engine::Ref<engine::Transform> leftFoot;
  };

  /// Master switch of the limb IK (a scene value).
  bool ikActive = false;
  IKPointsClass IKPoints;
  /// The character whose animator and body are driven.
  engine::Ref<engine::Transform> player;

  /// Ragdoll on (`active`): every rigid body of `player` and its active descendants is
  /// simulated and every collider there enabled. Off: the bodies are made kinematic and the
  /// colliders disabled, handing the body back to the animation. Components under descendants
  /// inactive at the call are not touched.
  void DisableRagdoll(bool active);

  /// When created: fetches `player`'s Animator.
  void Awake() override;
  /// The IK pass, after the animator has posed the rig this frame. With the animator missing
  /// or disabled: nothing. With `ikActive` clear: every limb goal's position and rotation
  /// weight 0. Otherwise every weight 1 (right hand, left hand, right foot, left foot), then
  /// each set target (left hand, right hand, right foot, left foot) gives its goal its world
  /// position and rotation; a limb without a target keeps weight 1 and its last goal.
  void OnAnimatorIK(int layer) override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::Animator> animator_;
};

}  // namespace game
