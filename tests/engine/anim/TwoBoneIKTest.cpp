/*
 * Checks inverse kinematics on arms and legs, first through the Animator's IK pass and last by
 * calling the solver directly. An IKDriver on the rig forwards each pass to a callback that a test
 * swaps as it goes, setting goals and weights from there. Stepping a frame then poses the rig,
 * runs the pass and applies the goals, after which the tests read world positions and rotations of
 * the joints.
 */
#include <functional>

#include <gtest/gtest.h>

#include "engine/anim/RigFixture.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/GameObject.h"
#include "support/TestSupport.h"

namespace {

using engine::Animator;
using engine::AvatarIKGoal;
using engine::HumanBone;

// Ties an IK goal to the three joints of its limb, from the root joint to the one that must reach
// the goal.
struct Limb {
  AvatarIKGoal goal;
  HumanBone upper;
  HumanBone lower;
  HumanBone end;
};

constexpr Limb kLimbs[] = {
    {AvatarIKGoal::LeftHand, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {AvatarIKGoal::RightHand, HumanBone::RightUpperArm, HumanBone::RightLowerArm,
     HumanBone::RightHand},
    {AvatarIKGoal::LeftFoot, HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {AvatarIKGoal::RightFoot, HumanBone::RightUpperLeg, HumanBone::RightLowerLeg,
     HumanBone::RightFoot},
};

/// Sets goals from the IK pass through a callback, and records the layers it was called with.
class IKDriver final : public engine::Behaviour {
 public:
  // May be empty; the pass is then only recorded and no goal is changed.
  std::function<void(Animator&)> onIK;
  std::vector<int> layers;
  void OnAnimatorIK(int layer) override {
    layers.push_back(layer);
    if (onIK) onIK(*GetComponent<Animator>());
  }
};

class TwoBoneIKTest : public ::testing::Test {
 protected:
  std::unique_ptr<engine::Engine> e_ = test::MakeEngine();
  engine::GameObject* rig_ = test::MakeRig(*e_);
  IKDriver* driver_ = rig_->AddComponent<IKDriver>();

  glm::vec3 Pos(HumanBone b) { return test::Bone(rig_, b).position(); }
};

TEST_F(TwoBoneIKTest, TheIKPassRunsOnceAFrameOnLayerZeroAfterThePose) {
  glm::vec3 handInPass{0.0f};
  // Notes where the hand is during the pass. No goal is set, so it must match the hand after the
  // frame; if the pass ran before the pose, the moving Throw clip would make them differ.
  driver_->onIK = [&](Animator&) { handInPass = Pos(HumanBone::RightHand); };
  rig_->GetComponent<Animator>()->Play("Throw");
  test::StepFrames(*e_, 20);
  EXPECT_EQ(driver_->layers, std::vector<int>(20, 0));
  EXPECT_LT(glm::distance(handInPass, Pos(HumanBone::RightHand)), 1e-5f);
}

TEST_F(TwoBoneIKTest, EachLimbReachesAReachableGoalWithinACentimetre) {
  rig_->transform().SetEulerAngles({0, 40, 0});
  for (const Limb& limb : kLimbs) {
    SCOPED_TRACE(static_cast<int>(limb.goal));
    // Runs the previous limb's weight-zero callback and refreshes the pose before the root joint
    // is measured.
    test::StepFrames(*e_, 1);
    const glm::vec3 root = Pos(limb.upper);
    // The goal lies 0.45 m from the root joint, within reach of both the arm (0.57 m) and the leg
    // (0.88 m). Its direction turns with the rig.
    const glm::vec3 target =
        root +
        rig_->transform().TransformDirection(glm::normalize(glm::vec3(0.2f, -0.6f, 0.5f))) * 0.45f;
    driver_->onIK = [&](Animator& a) {
      a.SetIKPositionWeight(limb.goal, 1.0f);
      a.SetIKPosition(limb.goal, target);
    };
    test::StepFrames(*e_, 1);
    EXPECT_LT(glm::distance(Pos(limb.end), target), 0.01f);
    // Releases this limb for the next round. It also replaces the callback that refers to
    // `target`, which goes out of scope here.
    driver_->onIK = [&](Animator& a) { a.SetIKPositionWeight(limb.goal, 0.0f); };
  }
}

TEST_F(TwoBoneIKTest, WeightZeroLeavesTheAnimatedPose) {
  // The twin plays the same clip without a driver, so it shows the pose that IK must leave alone.
  engine::GameObject* twin = test::MakeRig(*e_, "Twin");
  rig_->GetComponent<Animator>()->Play("Walk");
  twin->GetComponent<Animator>()->Play("Walk");
  driver_->onIK = [](Animator& a) {
    a.SetIKPositionWeight(AvatarIKGoal::RightHand, 0.0f);
    a.SetIKPosition(AvatarIKGoal::RightHand, {5, 5, 5});
  };
  test::StepFrames(*e_, 15);
  EXPECT_LT(
      glm::distance(Pos(HumanBone::RightHand), test::Bone(twin, HumanBone::RightHand).position()),
      1e-5f);
}

TEST_F(TwoBoneIKTest, AnUnreachableGoalGetsTheLimbStraightTowardIt) {
  // Roughly 5 m from the shoulder, far beyond the arm's 0.57 m.
  const glm::vec3 target{3, 2, 4};
  driver_->onIK = [&](Animator& a) {
    a.SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.0f);
    a.SetIKPosition(AvatarIKGoal::LeftHand, target);
  };
  test::StepFrames(*e_, 1);
  const glm::vec3 shoulder = Pos(HumanBone::LeftUpperArm);
  const glm::vec3 dir = glm::normalize(target - shoulder);
  // Elbow and hand must both lie on the line to the goal; checking the hand alone would let a bent
  // arm pass.
  EXPECT_GT(glm::dot(glm::normalize(Pos(HumanBone::LeftLowerArm) - shoulder), dir), 0.9999f);
  EXPECT_GT(glm::dot(glm::normalize(Pos(HumanBone::LeftHand) - shoulder), dir), 0.9999f);
  EXPECT_NEAR(glm::distance(Pos(HumanBone::LeftHand), shoulder), 0.57f, 1e-4f);
}

TEST_F(TwoBoneIKTest, AGoalGivenNoNewPositionKeepsItsLastOne) {
  rig_->GetComponent<Animator>()->Play("Run");
  test::StepFrames(*e_, 1);
  // About 0.41 m from the shoulder, which leaves slack for the shoulder to move while Run plays
  // on.
  const glm::vec3 target = Pos(HumanBone::RightUpperArm) + glm::vec3(0.1f, -0.2f, 0.35f);
  driver_->onIK = [&](Animator& a) {
    a.SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
    a.SetIKPosition(AvatarIKGoal::RightHand, target);
  };
  test::StepFrames(*e_, 1);
  // From here on nothing sets the weight or the position, so both must persist for the hand to
  // stay on the target.
  driver_->onIK = nullptr;
  test::StepFrames(*e_, 20);
  EXPECT_LT(glm::distance(Pos(HumanBone::RightHand), target), 0.01f);
}

TEST_F(TwoBoneIKTest, RotationWeightTurnsTheEndBoneToTheGoalRotation) {
  const glm::quat goal = glm::angleAxis(glm::radians(70.0f), glm::normalize(glm::vec3(1, 1, 0)));
  // Half weight comes second on purpose for the check: blending from the previous result, already
  // at the goal, would leave 0 degrees instead of 35.
  for (float w : {1.0f, 0.5f}) {
    driver_->onIK = [&](Animator& a) {
      a.SetIKRotationWeight(AvatarIKGoal::LeftFoot, w);
      a.SetIKRotation(AvatarIKGoal::LeftFoot, goal);
    };
    test::StepFrames(*e_, 1);
    const glm::quat shown = test::Bone(rig_, HumanBone::LeftFoot).rotation();
    // Holds because the foot's animated rotation is close to identity, 70 degrees from the goal:
    // weight 1 leaves 0 degrees, weight 0.5 leaves 35.
    EXPECT_NEAR(test::AngleBetween(shown, goal), 70.0f * (1.0f - w), 0.5f) << w;
  }
}

TEST(TwoBoneIKSolverTest, FoldsTheLimbInTheHintsPlane) {
  auto e = test::MakeEngine();
  engine::GameObject* a = e->CreateObject("A");
  engine::GameObject* b = e->CreateObject("B", &a->transform());
  engine::GameObject* c = e->CreateObject("C", &b->transform());
  // Two bones of 1 m hang in a straight line, which gives no bending direction of its own, so the
  // hint has to supply it.
  b->transform().SetLocalPosition({0, -1, 0});
  c->transform().SetLocalPosition({0, -1, 0});
  const glm::vec3 target{0, -1.2f, 0};
  engine::SolveTwoBoneIK(a->transform(), b->transform(), c->transform(), target, {0, -0.6f, 1});
  EXPECT_LT(glm::distance(c->transform().position(), target), 1e-4f);
  // With the end 1.2 m away, each bone spans 0.6 m of that, so the middle joint stands out by
  // sqrt(1 - 0.36) = 0.8 m.
  EXPECT_GT(b->transform().position().z, 0.7f);  // the middle joint went toward the hint
  EXPECT_NEAR(b->transform().position().x, 0.0f, 1e-5f);
}

}  // namespace
