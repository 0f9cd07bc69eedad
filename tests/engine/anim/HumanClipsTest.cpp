/*
 * Checks the clip library itself: that the listed states exist, move and differ from one another,
 * and that clips end or loop properly. The first test plays the clips through an Animator on a
 * rig; the others sample them directly into poses, with no engine. All comparisons take the angle
 * between matching bones, in degrees.
 */
#include <gtest/gtest.h>

#include "engine/anim/HumanClips.h"
#include "engine/anim/RigFixture.h"
#include "support/TestSupport.h"

namespace {

using engine::HumanBone;

// A state added here is covered by both the movement test and the pairwise pose test.
constexpr const char* kStates[] = {"Idle",     "Idle1", "Idle2", "Walk",     "Walk1",
                                   "Walk2",    "Run",   "Throw", "Laugh",    "LookAround",
                                   "LookPose", "Die",   "Sit",   "ScaryIdle"};

TEST(HumanClipsTest, EveryStateOfTheGameHasAClipThatMovesTheRig) {
  for (const char* state : kStates) {
    SCOPED_TRACE(state);
    ASSERT_NE(engine::HumanClips::Find(state), nullptr);
    auto e = test::MakeEngine();
    engine::GameObject* rig = test::MakeRig(*e);
    auto* anim = rig->GetComponent<engine::Animator>();
    // Without a fade the first frame shows the state's own pose. Otherwise the blend out of an
    // earlier pose could count as movement and hide a motionless clip.
    anim->crossFadeDuration = 0.0f;
    anim->Play(state);
    test::StepFrames(*e, 1);
    std::vector<glm::quat> first;
    for (int b = 0; b < engine::kHumanBoneCount; ++b) {
      first.push_back(test::Bone(rig, static_cast<HumanBone>(b)).localRotation());
    }
    // The largest turn of any bone from its first rotation, over 90 frames or 1.5 s. Comparing
    // with the first frame, not the previous one, lets slow motion add up.
    float moved = 0.0f;
    for (int frame = 0; frame < 90; ++frame) {
      test::StepFrames(*e, 1);
      for (int b = 0; b < engine::kHumanBoneCount; ++b) {
        moved = std::max(
            moved, test::AngleBetween(first[b],
                                      test::Bone(rig, static_cast<HumanBone>(b)).localRotation()));
      }
    }
    EXPECT_GT(moved, 2.0f);
  }
}

TEST(HumanClipsTest, NoTwoStatesShowTheSamePose) {
  std::vector<engine::HumanPose> poses;
  for (const char* state : kStates) {
    const engine::AnimationClip* clip = engine::HumanClips::Find(state);
    ASSERT_NE(clip, nullptr) << state;
    poses.emplace_back();
    // Clips differ in length, so each is sampled at the same fraction of its own.
    clip->Sample(clip->length() * 0.4f, poses.back());
  }
  for (size_t i = 0; i < poses.size(); ++i) {
    for (size_t j = i + 1; j < poses.size(); ++j) {
      // One bone more than 5 degrees apart is enough to tell two states apart; the rest may match.
      float most = 0.0f;
      for (int b = 0; b < engine::kHumanBoneCount; ++b) {
        most = std::max(most, test::AngleBetween(poses[i].rotations[b], poses[j].rotations[b]));
      }
      EXPECT_GT(most, 5.0f) << kStates[i] << " vs " << kStates[j];
    }
  }
}

TEST(HumanClipsTest, DieAndThrowPlayOnceAndHoldTheirLastPose) {
  for (const char* state : {"Die", "Throw"}) {
    const engine::AnimationClip* clip = engine::HumanClips::Find(state);
    ASSERT_FALSE(clip->loop()) << state;
    engine::HumanPose end;
    engine::HumanPose later;
    clip->Sample(clip->length(), end);
    // A looping clip would wrap at three times its length; these must stay on the final pose.
    clip->Sample(clip->length() * 3.0f, later);
    for (int b = 0; b < engine::kHumanBoneCount; ++b) {
      EXPECT_LT(test::AngleBetween(end.rotations[b], later.rotations[b]), 1e-3f) << state;
    }
  }
}

TEST(HumanClipsTest, LoopingClipsJoinSeamlessly) {
  for (const engine::AnimationClip& clip : engine::HumanClips::All()) {
    if (!clip.loop()) continue;
    engine::HumanPose start;
    engine::HumanPose justBefore;
    clip.Sample(0.0f, start);
    // Sampled just short of the end, because at the full length a loop may already have wrapped to
    // its start, which would hide a jump.
    clip.Sample(clip.length() - 1e-4f, justBefore);
    for (int b = 0; b < engine::kHumanBoneCount; ++b) {
      EXPECT_LT(test::AngleBetween(start.rotations[b], justBefore.rotations[b]), 0.5f)
          << clip.name() << " bone " << engine::kHumanBoneNames[b];
    }
  }
}

}  // namespace
