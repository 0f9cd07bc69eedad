#include "engine/anim/HumanClips.h"

#include <initializer_list>
#include <utility>

namespace engine {

namespace {

// Bones rest with identity rotations, limbs hanging along -y, the character facing +z with +x
// on its right. So a negative x swings an arm or thigh forward, a positive x bends a knee or
// leans the spine and head forward, a negative x on a forearm bends the elbow, a positive y
// turns right, and a negative z lifts the left arm sideways (positive z the right one).

using B = HumanBone;
using KeyList = std::initializer_list<std::pair<float, glm::vec3>>;

/// Keys of a looping track; the first key is repeated at the clip's end so the loop is seamless.
void Loop(AnimationClip& c, B bone, KeyList keys) {
  for (const auto& [t, d] : keys) c.Key(bone, t, d);
  c.Key(bone, c.length(), keys.begin()->second);
}

/// A two-beat gait: `phase` 0 has the left leg forward; the right side is half a cycle behind.
struct Gait {
  float length;
  float legSwing;  // thigh swing each way (degrees)
  float kneeLift;  // extra knee bend of the leg passing forward
  float armSwing;  // arm swing each way
  float elbow;     // constant elbow bend (negative bends)
  float lean;      // forward lean of the spine
  float twist;     // chest twist with the arms
};

void AddGait(AnimationClip& c, const Gait& g) {
  const float h = g.length * 0.5f;
  const float q = g.length * 0.25f;
  const float q3 = g.length * 0.75f;
  Loop(c, B::LeftUpperLeg, {{0, {-g.legSwing, 0, 0}}, {h, {g.legSwing, 0, 0}}});
  Loop(c, B::RightUpperLeg, {{0, {g.legSwing, 0, 0}}, {h, {-g.legSwing, 0, 0}}});
  Loop(c, B::LeftLowerLeg,
       {{0, {5, 0, 0}}, {q, {10, 0, 0}}, {h, {15, 0, 0}}, {q3, {15 + g.kneeLift, 0, 0}}});
  Loop(c, B::RightLowerLeg,
       {{0, {15, 0, 0}}, {q, {15 + g.kneeLift, 0, 0}}, {h, {5, 0, 0}}, {q3, {10, 0, 0}}});
  Loop(c, B::LeftFoot, {{0, {-10, 0, 0}}, {h, {15, 0, 0}}});
  Loop(c, B::RightFoot, {{0, {15, 0, 0}}, {h, {-10, 0, 0}}});
  Loop(c, B::LeftUpperArm, {{0, {g.armSwing, 0, -6}}, {h, {-g.armSwing, 0, -6}}});
  Loop(c, B::RightUpperArm, {{0, {-g.armSwing, 0, 6}}, {h, {g.armSwing, 0, 6}}});
  Loop(c, B::LeftLowerArm, {{0, {g.elbow * 0.6f, 0, 0}}, {h, {g.elbow, 0, 0}}});
  Loop(c, B::RightLowerArm, {{0, {g.elbow, 0, 0}}, {h, {g.elbow * 0.6f, 0, 0}}});
  Loop(c, B::Spine,
       {{0, {g.lean, 0, 0}},
        {q, {g.lean + 2, 0, 0}},
        {h, {g.lean, 0, 0}},
        {q3, {g.lean + 2, 0, 0}}});
  Loop(c, B::Chest, {{0, {0, g.twist, 0}}, {h, {0, -g.twist, 0}}});
}

/// Standing and moving: the idles, walks, runs and the throw.
void AddStandingAndMovingClips(std::vector<AnimationClip>& clips) {
  {  // Idle: slow breathing, arms loose.
    AnimationClip& c = clips.emplace_back("Idle", 3.0f, true);
    Loop(c, B::Chest, {{0, {0, 0, 0}}, {1.5f, {-3, 0, 0}}});
    Loop(c, B::Head, {{0, {2, 0, 0}}, {1.5f, {0, 4, 0}}});
    Loop(c, B::LeftUpperArm, {{0, {0, 0, -5}}, {1.5f, {2, 0, -7}}});
    Loop(c, B::RightUpperArm, {{0, {0, 0, 5}}, {1.5f, {2, 0, 7}}});
    Loop(c, B::LeftLowerArm, {{0, {-8, 0, 0}}});
    Loop(c, B::RightLowerArm, {{0, {-8, 0, 0}}});
  }
  {  // Idle1: weight shifts from foot to foot, head following.
    AnimationClip& c = clips.emplace_back("Idle1", 4.0f, true);
    Loop(c, B::Hips, {{0, {0, 0, 0}}, {1, {0, 0, 4}}, {2, {0, 0, 0}}, {3, {0, 0, -4}}});
    Loop(c, B::Spine, {{0, {0, 0, 0}}, {1, {0, 0, -5}}, {2, {0, 0, 0}}, {3, {0, 0, 5}}});
    Loop(c, B::Head, {{0, {0, 0, 0}}, {1, {0, 20, 0}}, {2, {5, 0, 0}}, {3, {0, -18, 0}}});
    Loop(c, B::LeftUpperLeg, {{0, {0, 0, 0}}, {1, {0, 0, -4}}, {2, {0, 0, 0}}, {3, {0, 0, 4}}});
    Loop(c, B::RightUpperLeg, {{0, {0, 0, 0}}, {1, {0, 0, -4}}, {2, {0, 0, 0}}, {3, {0, 0, 4}}});
    Loop(c, B::LeftUpperArm, {{0, {0, 0, -4}}, {2, {-4, 0, -4}}});
    Loop(c, B::RightUpperArm, {{0, {0, 0, 4}}, {2, {-4, 0, 4}}});
  }
  {  // Idle2: hands on hips, tapping the right foot, head tilted.
    AnimationClip& c = clips.emplace_back("Idle2", 2.0f, true);
    Loop(c, B::LeftUpperArm, {{0, {10, 0, -40}}});
    Loop(c, B::RightUpperArm, {{0, {10, 0, 40}}});
    Loop(c, B::LeftLowerArm, {{0, {-100, 0, 0}}});
    Loop(c, B::RightLowerArm, {{0, {-100, 0, 0}}});
    Loop(c, B::Head, {{0, {0, 0, 10}}, {1, {4, 0, 12}}});
    Loop(c, B::RightFoot,
         {{0, {0, 0, 0}},
          {0.25f, {-25, 0, 0}},
          {0.5f, {0, 0, 0}},
          {0.75f, {-25, 0, 0}},
          {1.0f, {0, 0, 0}}});
  }
  {  // Walk: an ordinary stroll.
    AnimationClip& c = clips.emplace_back("Walk", 1.0f, true);
    AddGait(c, {1.0f, 25, 40, 20, -15, 3, 5});
    Loop(c, B::Head, {{0, {-3, 0, 0}}});
  }
  {  // Walk1: a creepy slow stalk: hunched, arms hanging forward, head turning slowly.
    AnimationClip& c = clips.emplace_back("Walk1", 2.4f, true);
    AddGait(c, {2.4f, 28, 65, 6, -25, 22, 8});
    Loop(c, B::Neck, {{0, {-20, 0, 0}}});
    Loop(c, B::Head, {{0, {-10, -20, 6}}, {1.2f, {-10, 20, -6}}});
    Loop(c, B::LeftUpperArm, {{0, {-35, 0, -8}}, {1.2f, {-25, 0, -10}}});
    Loop(c, B::RightUpperArm, {{0, {-25, 0, 10}}, {1.2f, {-35, 0, 8}}});
  }
  {  // Walk2: a fast lurch: rocking, flailing, head lolling.
    AnimationClip& c = clips.emplace_back("Walk2", 0.6f, true);
    AddGait(c, {0.6f, 35, 55, 45, -30, 28, 14});
    Loop(c, B::Hips, {{0, {0, 0, 8}}, {0.3f, {0, 0, -8}}});
    Loop(c, B::Head, {{0, {-15, 0, -18}}, {0.3f, {-15, 0, 18}}});
  }
  {  // Run: long strides, pumping bent arms.
    AnimationClip& c = clips.emplace_back("Run", 0.66f, true);
    AddGait(c, {0.66f, 45, 80, 50, -85, 14, 10});
    Loop(c, B::Head, {{0, {-10, 0, 0}}});
  }
  {  // Throw: wind back, over the top, follow through (once).
    AnimationClip& c = clips.emplace_back("Throw", 1.0f, false);
    c.Key(B::RightUpperArm, 0, {0, 0, 5})
        .Key(B::RightUpperArm, 0.35f, {-150, 0, 35})
        .Key(B::RightUpperArm, 0.55f, {-120, 0, 15})
        .Key(B::RightUpperArm, 0.75f, {-45, 0, 5})
        .Key(B::RightUpperArm, 1.0f, {0, 0, 5});
    c.Key(B::RightLowerArm, 0, {-10, 0, 0})
        .Key(B::RightLowerArm, 0.35f, {-110, 0, 0})
        .Key(B::RightLowerArm, 0.55f, {-10, 0, 0})
        .Key(B::RightLowerArm, 1.0f, {-10, 0, 0});
    c.Key(B::LeftUpperArm, 0, {0, 0, -5})
        .Key(B::LeftUpperArm, 0.35f, {-60, 0, -10})
        .Key(B::LeftUpperArm, 0.75f, {10, 0, -15})
        .Key(B::LeftUpperArm, 1.0f, {0, 0, -5});
    c.Key(B::Chest, 0, {0, 0, 0})
        .Key(B::Chest, 0.35f, {-10, 35, 0})
        .Key(B::Chest, 0.6f, {15, -30, 0})
        .Key(B::Chest, 1.0f, {0, 0, 0});
    c.Key(B::Spine, 0, {0, 0, 0}).Key(B::Spine, 0.6f, {15, 0, 0}).Key(B::Spine, 1.0f, {0, 0, 0});
    c.Key(B::LeftUpperLeg, 0, {0, 0, 0})
        .Key(B::LeftUpperLeg, 0.4f, {-30, 0, 0})
        .Key(B::LeftUpperLeg, 1.0f, {0, 0, 0});
  }
}

/// The laugh, looking around and the fall.
void AddLaughLookAndFallClips(std::vector<AnimationClip>& clips) {
  {  // Laugh: leaning back, head thrown back, shoulders shaking.
    AnimationClip& c = clips.emplace_back("Laugh", 0.4f, true);
    Loop(c, B::Spine, {{0, {-10, 0, 0}}, {0.2f, {-6, 0, 0}}});
    Loop(c, B::Chest, {{0, {-8, 0, 0}}, {0.2f, {-2, 0, 0}}});
    Loop(c, B::Head, {{0, {-28, 0, 0}}, {0.2f, {-20, 0, 0}}});
    Loop(c, B::LeftUpperArm,
         {{0, {-20, 0, -25}}, {0.1f, {-25, 0, -15}}, {0.2f, {-20, 0, -25}}, {0.3f, {-25, 0, -15}}});
    Loop(c, B::RightUpperArm,
         {{0, {-20, 0, 25}}, {0.1f, {-25, 0, 15}}, {0.2f, {-20, 0, 25}}, {0.3f, {-25, 0, 15}}});
    Loop(c, B::LeftLowerArm, {{0, {-90, 0, 0}}});
    Loop(c, B::RightLowerArm, {{0, {-90, 0, 0}}});
  }
  {  // LookAround: head and chest sweep left, then right.
    AnimationClip& c = clips.emplace_back("LookAround", 4.0f, true);
    Loop(c, B::Head,
         {{0, {0, 0, 0}},
          {0.8f, {-5, -55, 0}},
          {1.6f, {-5, -55, 0}},
          {2.6f, {-5, 55, 0}},
          {3.4f, {-5, 55, 0}}});
    Loop(c, B::Neck,
         {{0, {0, 0, 0}},
          {0.8f, {0, -15, 0}},
          {1.6f, {0, -15, 0}},
          {2.6f, {0, 15, 0}},
          {3.4f, {0, 15, 0}}});
    Loop(c, B::Chest,
         {{0, {0, 0, 0}},
          {0.8f, {0, -12, 0}},
          {1.6f, {0, -12, 0}},
          {2.6f, {0, 12, 0}},
          {3.4f, {0, 12, 0}}});
    Loop(c, B::LeftUpperArm, {{0, {0, 0, -6}}});
    Loop(c, B::RightUpperArm, {{0, {0, 0, 6}}});
  }
  {  // LookPose: peering into the distance, a hand shading the eyes.
    AnimationClip& c = clips.emplace_back("LookPose", 2.0f, true);
    Loop(c, B::RightUpperArm, {{0, {-120, 0, 30}}, {1.0f, {-122, 0, 28}}});
    Loop(c, B::RightLowerArm, {{0, {-110, 0, 0}}});
    Loop(c, B::Head, {{0, {-6, 25, 0}}, {1.0f, {-6, 30, 0}}});
    Loop(c, B::Spine, {{0, {8, 10, 0}}});
    Loop(c, B::LeftUpperArm, {{0, {0, 0, -8}}});
  }
  {  // Die: knees buckle, then the body falls onto its back and stays there.
    AnimationClip& c = clips.emplace_back("Die", 1.4f, false);
    c.HipsKey(0, 1.0f).HipsKey(0.35f, 0.8f).HipsKey(0.8f, 0.45f).HipsKey(1.2f, 0.14f);
    c.Key(B::Hips, 0, {0, 0, 0})
        .Key(B::Hips, 0.35f, {10, 0, 0})
        .Key(B::Hips, 0.8f, {0, 0, 0})
        .Key(B::Hips, 1.2f, {-90, 0, 0});
    for (B leg : {B::LeftUpperLeg, B::RightUpperLeg}) {
      c.Key(leg, 0, {0, 0, 0}).Key(leg, 0.35f, {-45, 0, 0}).Key(leg, 0.8f, {-70, 0, 0});
      c.Key(leg, 1.2f, {5, 0, leg == B::LeftUpperLeg ? -10.0f : 10.0f});
    }
    for (B knee : {B::LeftLowerLeg, B::RightLowerLeg}) {
      c.Key(knee, 0, {0, 0, 0}).Key(knee, 0.35f, {80, 0, 0}).Key(knee, 0.8f, {120, 0, 0});
      c.Key(knee, 1.2f, {knee == B::LeftLowerLeg ? 10.0f : 35.0f, 0, 0});
    }
    c.Key(B::Spine, 0, {0, 0, 0}).Key(B::Spine, 0.6f, {25, 0, 0}).Key(B::Spine, 1.2f, {-5, 0, 0});
    c.Key(B::Head, 0, {0, 0, 0}).Key(B::Head, 0.6f, {30, 0, 0}).Key(B::Head, 1.3f, {-10, 50, 0});
    c.Key(B::LeftUpperArm, 0, {0, 0, 0})
        .Key(B::LeftUpperArm, 0.6f, {-40, 0, -20})
        .Key(B::LeftUpperArm, 1.3f, {-10, 0, -75});
    c.Key(B::RightUpperArm, 0, {0, 0, 0})
        .Key(B::RightUpperArm, 0.6f, {-30, 0, 20})
        .Key(B::RightUpperArm, 1.3f, {0, 0, 60});
    c.Key(B::LeftLowerArm, 0, {0, 0, 0}).Key(B::LeftLowerArm, 1.3f, {-30, 0, 0});
    c.Key(B::RightLowerArm, 0, {0, 0, 0}).Key(B::RightLowerArm, 1.3f, {-15, 0, 0});
  }
}

/// Sitting and the scary idles.
void AddSittingAndScaryClips(std::vector<AnimationClip>& clips) {
  {  // Sit: thighs level, shins down, hands on the knees, breathing.
    AnimationClip& c = clips.emplace_back("Sit", 4.0f, true);
    c.HipsKey(0, 0.56f);
    Loop(c, B::LeftUpperLeg, {{0, {-90, 0, -4}}});
    Loop(c, B::RightUpperLeg, {{0, {-90, 0, 4}}});
    Loop(c, B::LeftLowerLeg, {{0, {90, 0, 0}}});
    Loop(c, B::RightLowerLeg, {{0, {90, 0, 0}}});
    Loop(c, B::LeftUpperArm, {{0, {-35, 0, -5}}});
    Loop(c, B::RightUpperArm, {{0, {-35, 0, 5}}});
    Loop(c, B::LeftLowerArm, {{0, {-35, 0, 0}}});
    Loop(c, B::RightLowerArm, {{0, {-35, 0, 0}}});
    Loop(c, B::Chest, {{0, {0, 0, 0}}, {2.0f, {-3, 0, 0}}});
    Loop(c, B::Head, {{0, {5, 0, 0}}, {2.0f, {3, 8, 0}}});
  }
  {  // ScaryIdle: hunched, head cocked, swaying from side to side, arms dangling.
    AnimationClip& c = clips.emplace_back("ScaryIdle", 3.0f, true);
    Loop(c, B::Hips, {{0, {0, 0, -5}}, {1.5f, {0, 0, 5}}});
    Loop(c, B::Spine, {{0, {25, 0, 4}}, {1.5f, {25, 0, -4}}});
    Loop(c, B::Chest, {{0, {15, -5, 0}}, {1.5f, {15, 5, 0}}});
    Loop(c, B::Neck, {{0, {-20, 0, 0}}});
    Loop(c, B::Head, {{0, {-12, 0, 18}}, {1.5f, {-12, 0, -8}}});
    Loop(c, B::LeftUpperArm, {{0, {-20, 0, -8}}, {1.5f, {-10, 0, -4}}});
    Loop(c, B::RightUpperArm, {{0, {-10, 0, 4}}, {1.5f, {-20, 0, 8}}});
    Loop(c, B::LeftLowerArm, {{0, {-25, 0, 0}}});
    Loop(c, B::RightLowerArm, {{0, {-25, 0, 0}}});
    Loop(c, B::LeftUpperLeg, {{0, {-8, 0, 5}}, {1.5f, {-8, 0, -5}}});
    Loop(c, B::RightUpperLeg, {{0, {-8, 0, 5}}, {1.5f, {-8, 0, -5}}});
    Loop(c, B::LeftLowerLeg, {{0, {16, 0, 0}}});
    Loop(c, B::RightLowerLeg, {{0, {16, 0, 0}}});
  }
}

std::vector<AnimationClip> MakeClips() {
  std::vector<AnimationClip> clips;
  AddStandingAndMovingClips(clips);
  AddLaughLookAndFallClips(clips);
  AddSittingAndScaryClips(clips);
  return clips;
}

}  // namespace

const std::vector<AnimationClip>& HumanClips::All() {
  static const std::vector<AnimationClip> clips = MakeClips();
  return clips;
}

const AnimationClip* HumanClips::Find(std::string_view state) {
  for (const AnimationClip& c : All()) {
    if (c.name() == state) return &c;
  }
  return nullptr;
}

}  // namespace engine
