/*
 * Checks how IKControl passes limb targets to the animator, how it is filled from scene data, and
 * how it switches a ragdoll. The limb tests share a rig whose component has its targets before
 * activation; a stepped frame then runs the animation pass, and the goals and weights are read
 * back from the animator. The ragdoll test needs no frames, because it compares bodies and
 * colliders directly after the call.
 */
#include <array>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanBone.h"
#include "engine/anim/RigFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "game/player/IKControl.h"
#include "game/player/PlayerComponents.h"
#include "support/TestSupport.h"

namespace {

using engine::AvatarIKGoal;
using game::IKControl;

/// A rig with IKControl on the animator's object, and one target per limb placed within
/// reach, each at its own position and turned its own way.
class IKControlTest : public ::testing::Test {
 protected:
  // Ties an animator goal to the matching field of IKPoints. The pointer to member lets one loop
  // assign the targets and another read them back.
  struct Limb {
    AvatarIKGoal goal;
    engine::Ref<engine::Transform> IKControl::IKPointsClass::*entry;
    glm::vec3 position;
    float yaw;
  };
  // No two limbs share a position or a yaw, so swapped targets would show up as a failure. The
  // order matters too: tests use index 0 for the right hand and index 3 for the left foot.
  inline static const std::array<Limb, 4> kLimbs = {{
      {AvatarIKGoal::RightHand, &IKControl::IKPointsClass::rightHand, {0.35f, 1.1f, 0.3f}, 10.0f},
      {AvatarIKGoal::LeftHand, &IKControl::IKPointsClass::leftHand, {-0.35f, 1.15f, 0.3f}, 20.0f},
      {AvatarIKGoal::RightFoot, &IKControl::IKPointsClass::rightFoot, {0.15f, 0.1f, 0.2f}, 30.0f},
      {AvatarIKGoal::LeftFoot, &IKControl::IKPointsClass::leftFoot, {-0.15f, 0.15f, 0.1f}, 40.0f},
  }};

  void SetUp() override {
    rig_->SetActive(false);  // fields first, as scene data gives them before the creation step
    ik_ = rig_->AddComponent<IKControl>();
    // The player is the rig that carries the component. With a different object the component logs
    // a warning, as a later test checks.
    ik_->player = &rig_->transform();
    ik_->ikActive = true;
    for (const Limb& limb : kLimbs) {
      engine::GameObject* target = e_->CreateObject("Target");
      target->transform().SetPosition(limb.position);
      target->transform().SetEulerAngles({0.0f, limb.yaw, 0.0f});
      ik_->IKPoints.*limb.entry = &target->transform();
    }
    rig_->SetActive(true);
  }

  std::unique_ptr<engine::Engine> e_ = test::MakeEngine();
  engine::GameObject* rig_ = test::MakeRig(*e_);
  // Relies on declaration order: the engine exists before the rig, and the rig before its animator
  // is looked up.
  engine::Animator* anim_ = rig_->GetComponent<engine::Animator>();
  IKControl* ik_ = nullptr;
};

TEST_F(IKControlTest, EachTargetBecomesItsOwnLimbsGoalAtFullWeight) {
  test::StepFrames(*e_, 1);
  for (const Limb& limb : kLimbs) {
    SCOPED_TRACE(static_cast<int>(limb.goal));
    // Compares with the target's live transform rather than the table, so the goal is checked
    // against what the component was given.
    const engine::Transform& target = *(ik_->IKPoints.*limb.entry);
    EXPECT_EQ(anim_->GetIKPositionWeight(limb.goal), 1.0f);
    EXPECT_EQ(anim_->GetIKRotationWeight(limb.goal), 1.0f);
    EXPECT_LT(glm::distance(anim_->GetIKPosition(limb.goal), target.position()), 1e-5f);
    EXPECT_LT(test::AngleBetween(anim_->GetIKRotation(limb.goal), target.rotation()), 0.01f);
  }
  // The animator solves them: the right hand is on its target.
  EXPECT_LT(
      glm::distance(test::Bone(rig_, engine::HumanBone::RightHand).position(), kLimbs[0].position),
      1e-3f);
}

TEST_F(IKControlTest, ALimbWhoseTargetIsEmptyKeepsFullWeightAndItsLastGoal) {
  test::StepFrames(*e_, 1);
  // The pointer is kept because the entry is about to be cleared. Moving the old target to (0,
  // 0.5, 0.5) then shows whether the goal still follows it; the expected goal stays at (-0.15,
  // 0.15, 0.1).
  engine::Transform* oldTarget = ik_->IKPoints.leftFoot;
  ik_->IKPoints.leftFoot = nullptr;
  oldTarget->SetPosition({0.0f, 0.5f, 0.5f});
  test::StepFrames(*e_, 1);
  EXPECT_EQ(anim_->GetIKPositionWeight(AvatarIKGoal::LeftFoot), 1.0f);
  EXPECT_EQ(anim_->GetIKRotationWeight(AvatarIKGoal::LeftFoot), 1.0f);
  EXPECT_LT(glm::distance(anim_->GetIKPosition(AvatarIKGoal::LeftFoot), kLimbs[3].position), 1e-5f);
}

TEST_F(IKControlTest, SwitchedOffEveryLimbReturnsToTheAnimation) {
  // This frame brings the weights to 1 first, so the zeros below are a change and not just the
  // starting state.
  test::StepFrames(*e_, 1);
  ik_->ikActive = false;
  test::StepFrames(*e_, 1);
  for (const Limb& limb : kLimbs) {
    EXPECT_EQ(anim_->GetIKPositionWeight(limb.goal), 0.0f);
    EXPECT_EQ(anim_->GetIKRotationWeight(limb.goal), 0.0f);
  }
}

TEST(IKControl, OnAnotherObjectThanThePlayerItWarnsThatThePassWillNotReachIt) {
  auto e = test::MakeEngine();
  engine::GameObject* rig = test::MakeRig(*e);
  engine::GameObject* holder = e->CreateObject("Holder");
  holder->SetActive(false);
  auto* ik = holder->AddComponent<IKControl>();
  ik->player = &rig->transform();
  // Activation alone must produce the warning; no frame is stepped. The player is set beforehand
  // so that the check has something to compare with.
  holder->SetActive(true);
  EXPECT_EQ(e->log().problemCount(), 1);
}

TEST(IKControl, TargetsComeFromSceneDataByTheirRecordFieldNames) {
  // Registration comes before loading, because the loader has to know the type name "IKControl"
  // when it meets it.
  game::RegisterPlayerComponents();
  auto e = test::MakeEngine();
  e->scenes().LoadFromText("IK", R"({"objects": [
      {"name": "Kid", "components": [{"type": "IKControl", "ikActive": true, "player": "/Kid",
        "IKPoints.rightHand": "/Rail", "IKPoints.leftHand": "/Rail/L",
        "IKPoints.rightFoot": "/Step", "IKPoints.leftFoot": "/Step/L"}]},
      {"name": "Rail", "children": [{"name": "L"}]},
      {"name": "Step", "children": [{"name": "L"}]}]})");
  auto* ik = e->Find("Kid")->GetComponent<IKControl>();
  ASSERT_NE(ik, nullptr);
  EXPECT_TRUE(ik->ikActive);
  EXPECT_EQ(ik->player.get(), &e->Find("Kid")->transform());
  // Scene references start with a slash and path() gives none, so "/Rail" reads back as "Rail".
  // Two children are named L, which means a lookup by bare name could not tell "Rail/L" from
  // "Step/L".
  EXPECT_EQ(ik->IKPoints.rightHand->gameObject().path(), "Rail");
  EXPECT_EQ(ik->IKPoints.leftHand->gameObject().path(), "Rail/L");
  EXPECT_EQ(ik->IKPoints.rightFoot->gameObject().path(), "Step");
  EXPECT_EQ(ik->IKPoints.leftFoot->gameObject().path(), "Step/L");
}

/// A body with a rigid body and a collider on the player, on an active child and on a
/// grandchild under an inactive child.
struct RagdollWorld {
  RagdollWorld() {
    engine::InstallPhysics(*e);
    player = Part("Player", nullptr);
    limb = Part("Arm", &player->transform());
    engine::GameObject* hidden = e->CreateObject("Hidden", &player->transform());
    hiddenPart = Part("Hand", &hidden->transform());
    // Switched off after the hand is built, so the hand is inactive through its parent while its
    // own switch stays on.
    hidden->SetActive(false);
    ik = player->AddComponent<IKControl>();
    ik->player = &player->transform();
  }
  engine::GameObject* Part(const char* name, engine::Transform* parent) {
    engine::GameObject* go = e->CreateObject(name, parent);
    go->AddComponent<engine::Rigidbody>();
    go->AddComponent<engine::BoxCollider>();
    return go;
  }
  // Writes both halves of a part's state, so a test can start from a known combination.
  static void Set(engine::GameObject* part, bool kinematic, bool colliderOn) {
    part->GetComponent<engine::Rigidbody>()->isKinematic = kinematic;
    part->GetComponent<engine::BoxCollider>()->SetEnabled(colliderOn);
  }
  static bool Kinematic(engine::GameObject* part) {
    return part->GetComponent<engine::Rigidbody>()->isKinematic;
  }
  static bool ColliderOn(engine::GameObject* part) {
    return part->GetComponent<engine::BoxCollider>()->enabled();
  }

  std::unique_ptr<engine::Engine> e = test::MakeEngine();
  engine::GameObject* player = nullptr;
  engine::GameObject* limb = nullptr;
  engine::GameObject* hiddenPart = nullptr;
  IKControl* ik = nullptr;
};

TEST(Ragdoll, SwitchesBodiesAndCollidersOfThePlayerAndItsActiveDescendantsOnly) {
  for (bool active : {false, true}) {
    SCOPED_TRACE(active ? "ragdoll on" : "ragdoll off");
    RagdollWorld w;
    for (engine::GameObject* part : {w.player, w.limb, w.hiddenPart}) {
      // For active true, the parts start kinematic with colliders off and the two reachable ones
      // must end non-kinematic with colliders on. Starting from the wanted state would let a call
      // that does nothing pass.
      RagdollWorld::Set(part, active, !active);  // the opposite of what the call asks
    }
    // The argument is the wanted ragdoll state: true is expected to free the bodies and enable the
    // colliders, false to do the reverse.
    w.ik->DisableRagdoll(active);
    for (engine::GameObject* part : {w.player, w.limb}) {
      SCOPED_TRACE(part->name());
      EXPECT_EQ(RagdollWorld::Kinematic(part), !active);
      EXPECT_EQ(RagdollWorld::ColliderOn(part), active);
    }
    EXPECT_EQ(RagdollWorld::Kinematic(w.hiddenPart), active);  // untouched
    EXPECT_EQ(RagdollWorld::ColliderOn(w.hiddenPart), !active);
  }
}

}  // namespace
