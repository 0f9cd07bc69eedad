/*
 * Holds a character's limbs at targets during the animator's IK pass, and separately switches its
 * body between kinematic and simulated physics. Awake caches the Animator that OnAnimatorIK writes
 * to, while DisableRagdoll searches the hierarchy anew on each call. The two paths share only
 * `player`: switching the ragdoll leaves `ikActive` and the animator as they were.
 */
#include "game/player/IKControl.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace game {

namespace {

using engine::AvatarIKGoal;

void SetWeights(engine::Animator& animator, float weight) {
  for (AvatarIKGoal goal : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand,
                            AvatarIKGoal::RightFoot, AvatarIKGoal::LeftFoot}) {
    animator.SetIKPositionWeight(goal, weight);
    animator.SetIKRotationWeight(goal, weight);
  }
}

void SetGoal(engine::Animator& animator, AvatarIKGoal goal, engine::Transform* target) {
  if (!target) return;
  animator.SetIKPosition(goal, target->position());
  animator.SetIKRotation(goal, target->rotation());
}

}  // namespace

void IKControl::Awake() {
  // Without a player animator_ stays empty, and OnAnimatorIK returns at its first check.
  if (!player) return;
  animator_ = player->gameObject().GetComponent<engine::Animator>();
  // This only warns: the Animator stays cached, and DisableRagdoll works from any object.
  if (&player->gameObject() != &gameObject()) {
    engine().log().Warning("IKControl on '" + gameObject().path() +
                           "': the IK pass reaches only behaviours on the animator's object; put "
                           "IKControl on its player '" +
                           player->gameObject().path() + "'");
  }
}

void IKControl::OnAnimatorIK(int layer) {
  engine::Animator* animator = animator_.get();
  if (!animator || !animator->enabled()) return;
  if (!ikActive) {
    // Zeros are written instead of just returning, so that weights of 1 from earlier passes do not
    // go on holding the limbs.
    SetWeights(*animator, 0.0f);
    return;
  }
  SetWeights(*animator, 1.0f);
  SetGoal(*animator, AvatarIKGoal::LeftHand, IKPoints.leftHand);
  SetGoal(*animator, AvatarIKGoal::RightHand, IKPoints.rightHand);
  SetGoal(*animator, AvatarIKGoal::RightFoot, IKPoints.rightFoot);
  SetGoal(*animator, AvatarIKGoal::LeftFoot, IKPoints.leftFoot);
}

void IKControl::DisableRagdoll(bool active) {
  if (!player) return;
  const engine::GameObject& body = player->gameObject();
  for (engine::Rigidbody* rb : body.GetComponentsInChildren<engine::Rigidbody>()) {
    rb->isKinematic = !active;
  }
  // There is no filter: a collider in this hierarchy that serves another purpose, such as a
  // trigger, is switched too.
  for (engine::Collider* c : body.GetComponentsInChildren<engine::Collider>()) {
    c->SetEnabled(active);
  }
}

void IKControl::Reflect(engine::Reflector& r) {
  r.Field("ikActive", ikActive);
  r.Field("IKPoints.rightHand", IKPoints.rightHand);
  r.Field("IKPoints.leftHand", IKPoints.leftHand);
  r.Field("IKPoints.rightFoot", IKPoints.rightFoot);
  r.Field("IKPoints.leftFoot", IKPoints.leftFoot);
  r.Field("player", player);
}

}  // namespace game
