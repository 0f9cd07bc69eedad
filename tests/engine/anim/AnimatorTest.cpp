/*
 * Checks how an Animator moves between named states: continuing, cross-fading, rejecting an
 * unknown name, holding still and scaling its time. The fixture builds an engine with one bare
 * rig; each test requests a state, steps frames of 1/60 s and reads the bones back. Expected poses
 * come from sampling the clip directly at the animator's own stateTime, so the shown pose is
 * compared with the clip without going through the animator's blending.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanClips.h"
#include "engine/anim/RigFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "support/TestSupport.h"

namespace {

using engine::Animator;
using engine::HumanBone;
using engine::HumanPose;

/// The local rotation a bone of the test rig has when `state` is shown alone at `time`.
glm::quat Expected(const char* state, float time, HumanBone bone) {
  // Find's result is used unchecked, so `state` must name an existing clip.
  HumanPose pose;
  engine::HumanClips::Find(state)->Sample(time, pose);
  return pose.rotations[static_cast<size_t>(bone)];
}

class AnimatorTest : public ::testing::Test {
 protected:
  std::unique_ptr<engine::Engine> e_ = test::MakeEngine();
  engine::GameObject* rig_ = test::MakeRig(*e_);
  Animator* anim_ = rig_->GetComponent<Animator>();
};

TEST_F(AnimatorTest, RequestingTheStatePlayingContinuesIt) {
  anim_->Play("Walk");
  test::StepFrames(*e_, 10);
  const float before = anim_->stateTime();
  // Play is repeated before every frame, as a behaviour calling it from its update would. If a
  // repeated request restarted the state, stateTime would stay near zero instead of gaining 10/60
  // s.
  for (int i = 0; i < 10; ++i) {
    anim_->Play("Walk");
    test::StepFrames(*e_, 1);
  }
  EXPECT_NEAR(anim_->stateTime(), before + 10.0f / 60.0f, 1e-4f);
  EXPECT_EQ(anim_->currentState(), "Walk");
}

TEST_F(AnimatorTest, ANewStateCrossFadesFromTheShownPoseThenSettlesOnTheClip) {
  test::StepFrames(*e_, 30);
  // Taken before Play, because afterwards stateTime belongs to Run and the Idle time is lost.
  const glm::quat idle = Expected("Idle", anim_->stateTime(), HumanBone::LeftUpperLeg);
  anim_->Play("Run");
  test::StepFrames(*e_, 3);
  ASSERT_TRUE(anim_->isInTransition());
  const glm::quat shown = test::Bone(rig_, HumanBone::LeftUpperLeg).localRotation();
  const glm::quat run = Expected("Run", anim_->stateTime(), HumanBone::LeftUpperLeg);
  // The margins are a tenth of the angle between the two clips, so the shown pose must lie clearly
  // away from both ends, however far apart the clips are.
  const float total = test::AngleBetween(idle, run);
  EXPECT_GT(test::AngleBetween(shown, idle), 0.1f * total);
  EXPECT_GT(test::AngleBetween(shown, run), 0.1f * total);

  test::StepFrames(*e_, 9);  // 0.2 s after the change
  EXPECT_FALSE(anim_->isInTransition());
  EXPECT_LT(test::AngleBetween(test::Bone(rig_, HumanBone::LeftUpperLeg).localRotation(),
                               Expected("Run", anim_->stateTime(), HumanBone::LeftUpperLeg)),
            0.01f);
}

TEST_F(AnimatorTest, AnUnknownStateIsReportedOnceAndTheCurrentOneGoesOn) {
  anim_->Play("Walk");
  test::StepFrames(*e_, 5);
  // Counted as a difference, so only problems logged from here on matter: three requests for the
  // unknown state may add just one.
  const int problems = e_->log().problemCount();
  const float before = anim_->stateTime();
  for (int i = 0; i < 3; ++i) {
    anim_->Play("Moonwalk");
    test::StepFrames(*e_, 1);
  }
  EXPECT_EQ(e_->log().problemCount(), problems + 1);
  EXPECT_EQ(anim_->currentState(), "Walk");
  EXPECT_GT(anim_->stateTime(), before);
}

TEST(AnimatorHoldTest, ADisabledAnimatorOrAStoppedClockHoldsThePose) {
  struct Case {
    const char* name;
    bool disable;
    float timeScale;
  };
  for (const Case& c : {Case{"disabled", true, 1.0f}, Case{"time scale 0", false, 0.0f}}) {
    SCOPED_TRACE(c.name);
    auto e = test::MakeEngine();
    engine::GameObject* rig = test::MakeRig(*e);
    auto* anim = rig->GetComponent<Animator>();
    anim->Play("Walk");
    test::StepFrames(*e, 10);
    const glm::quat held = test::Bone(rig, HumanBone::RightUpperLeg).localRotation();
    const float time = anim->stateTime();
    if (c.disable) anim->SetEnabled(false);
    // The disabled case keeps the scale at 1, so there only the switched-off component can be what
    // holds the pose.
    e->time().SetTimeScale(c.timeScale);
    test::StepFrames(*e, 20);
    EXPECT_LT(test::AngleBetween(test::Bone(rig, HumanBone::RightUpperLeg).localRotation(), held),
              1e-3f);
    EXPECT_EQ(anim->stateTime(), time);
    EXPECT_EQ(anim->enabled(), !c.disable);
  }
}

TEST_F(AnimatorTest, AnimationNeverMovesTheCharactersObject) {
  rig_->transform().SetPosition({1, 0.5f, -2});
  rig_->transform().SetEulerAngles({0, 30, 0});
  for (const char* state : {"Walk", "Run", "Die", "Sit"}) {
    anim_->Play(state);
    // Two seconds of each state, enough for the cross-fade to end and the clip itself to drive the
    // rig.
    test::StepFrames(*e_, 120);
    EXPECT_EQ(rig_->transform().localPosition(), glm::vec3(1, 0.5f, -2)) << state;
    EXPECT_LT(test::AngleBetween(rig_->transform().rotation(), engine::QuatFromEuler({0, 30, 0})),
              1e-3f)
        << state;
  }
}

// Requests its state from Start, which runs within the first stepped frame rather than before it.
class PlaysInStart final : public engine::Behaviour {
 public:
  void Start() override { GetComponent<Animator>()->Play("Sit"); }
};

TEST_F(AnimatorTest, AStateRequestedInStartIsThePoseOfTheFirstFrame) {
  rig_->AddComponent<PlaysInStart>();
  test::StepFrames(*e_, 1);
  EXPECT_EQ(anim_->currentState(), "Sit");
  // There is no earlier shown pose to fade from, so Sit must appear at once, at its time 0.
  EXPECT_FALSE(anim_->isInTransition());
  EXPECT_LT(test::AngleBetween(test::Bone(rig_, HumanBone::LeftUpperLeg).localRotation(),
                               Expected("Sit", 0.0f, HumanBone::LeftUpperLeg)),
            0.01f);
}

TEST_F(AnimatorTest, SpeedScalesTheClipsTime) {
  anim_->speed = 2.0f;
  test::StepFrames(*e_, 1);  // the first frame shows the start of the state
  test::StepFrames(*e_, 30);
  // 30 frames of 1/60 s at speed 2 give 1.0 s of clip time.
  EXPECT_NEAR(anim_->stateTime(), 1.0f, 1e-4f);
}

}  // namespace
