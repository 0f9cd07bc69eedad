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
  {  // Run: long strides, pumping bent arms.
    AnimationClip& c = clips.emplace_back("Run", 0.66f, true);
    AddGait(c, {0.66f, 45, 80, 50, -85, 14, 10});
    Loop(c, B::Head, {{0, {-10, 0, 0}}});
  }
}

/// Looking around and the fall.
void AddLaughLookAndFallClips(std::vector<AnimationClip>& clips) {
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

/// Legs (and the arms' counter-swing) stepping `repeats` times through a gait of `cycle`
/// seconds from `from`: the leg passing forward lifts its knee, the planted one gives a little
/// under the weight (`give`) just after its heel strikes.
void AddSteps(AnimationClip& c, float from, float cycle, int repeats, const Gait& g, float give) {
  const float h = cycle * 0.5f, q = cycle * 0.25f, e = cycle * 0.125f;
  for (int i = 0; i <= repeats; ++i) {
    const float t = from + cycle * static_cast<float>(i);
    const bool last = i == repeats;
    c.Key(B::LeftUpperLeg, t, {-g.legSwing, 0, 0});
    c.Key(B::RightUpperLeg, t, {g.legSwing, 0, 0});
    c.Key(B::LeftLowerLeg, t, {5, 0, 0});
    c.Key(B::RightLowerLeg, t, {15, 0, 0});
    c.Key(B::LeftFoot, t, {-10, 0, 0});
    c.Key(B::RightFoot, t, {15, 0, 0});
    c.Key(B::LeftUpperArm, t, {g.armSwing, 0, -5});
    c.Key(B::RightUpperArm, t, {-g.armSwing - 8, 0, 5});
    c.Key(B::LeftLowerArm, t, {g.elbow * 0.6f, 0, 0});
    c.Key(B::RightLowerArm, t, {g.elbow, 0, 0});
    if (last) break;
    c.Key(B::LeftLowerLeg, t + e, {5 + give, 0, 0});
    c.Key(B::RightLowerLeg, t + q, {15 + g.kneeLift, 0, 0});
    c.Key(B::LeftUpperLeg, t + h, {g.legSwing, 0, 0});
    c.Key(B::RightUpperLeg, t + h, {-g.legSwing, 0, 0});
    c.Key(B::LeftLowerLeg, t + h, {15, 0, 0});
    c.Key(B::RightLowerLeg, t + h, {5, 0, 0});
    c.Key(B::RightLowerLeg, t + h + e, {5 + give, 0, 0});
    c.Key(B::LeftLowerLeg, t + h + q, {15 + g.kneeLift, 0, 0});
    c.Key(B::LeftFoot, t + h, {15, 0, 0});
    c.Key(B::RightFoot, t + h, {-10, 0, 0});
    c.Key(B::LeftUpperArm, t + h, {-g.armSwing - 8, 0, -5});
    c.Key(B::RightUpperArm, t + h, {g.armSwing, 0, 5});
    c.Key(B::LeftLowerArm, t + h, {g.elbow, 0, 0});
    c.Key(B::RightLowerArm, t + h, {g.elbow * 0.6f, 0, 0});
  }
}

/// The clown's own states: the patrol, the chase, the strike and the laugh.
void AddClownClips(std::vector<AnimationClip>& clips) {
  {  // Walk1: the patrol: slow, heavy steps, arms hanging, the head turning now and then.
    AnimationClip& c = clips.emplace_back("Walk1", 7.2f, true);
    AddSteps(c, 0.0f, 1.2f, 6, {1.2f, 30, 55, 7, -18, 0, 0}, 12);
    // The trunk keeps the sway it has always had (the clown's sight hangs from the chest).
    for (int i = 0; i < 3; ++i) {
      const float t = 2.4f * static_cast<float>(i);
      c.Key(B::Spine, t, {22, 0, 0}).Key(B::Spine, t + 0.6f, {24, 0, 0});
      c.Key(B::Spine, t + 1.2f, {22, 0, 0}).Key(B::Spine, t + 1.8f, {24, 0, 0});
      c.Key(B::Chest, t, {0, 8, 0}).Key(B::Chest, t + 1.2f, {0, -8, 0});
    }
    c.Key(B::Spine, 7.2f, {22, 0, 0}).Key(B::Chest, 7.2f, {0, 8, 0});
    for (int i = 0; i < 12; ++i) {  // the head sinks a little at every footfall
      const float t = 0.6f * static_cast<float>(i);
      c.Key(B::Neck, t, {-14, 0, 0}).Key(B::Neck, t + 0.15f, {-8, 0, 0});
    }
    c.Key(B::Neck, 7.2f, {-14, 0, 0});
    c.Key(B::Head, 0, {-8, 0, 0})
        .Key(B::Head, 2.6f, {-8, 4, 3})
        .Key(B::Head, 3.5f, {-4, 62, 10})  // a slow turn to look aside, held
        .Key(B::Head, 4.7f, {-4, 60, 12})
        .Key(B::Head, 5.3f, {-10, -8, -6})
        .Key(B::Head, 6.3f, {-8, -14, -14})  // cocked the other way
        .Key(B::Head, 7.2f, {-8, 0, 0});
  }
  {  // Walk2: the chase: a quick, low stalk, arms reaching, the head held level on its prey.
    AnimationClip& c = clips.emplace_back("Walk2", 0.6f, true);
    AddSteps(c, 0.0f, 0.6f, 1, {0.6f, 36, 60, 10, -35, 0, 0}, 10);
    Loop(c, B::Spine,
         {{0, {30, 0, 0}}, {0.15f, {33, 0, 0}}, {0.3f, {30, 0, 0}}, {0.45f, {33, 0, 0}}});
    Loop(c, B::Chest, {{0, {10, 6, 0}}, {0.3f, {10, -6, 0}}});
    Loop(c, B::Neck, {{0, {-30, 0, 0}}, {0.3f, {-28, 0, 0}}});
    Loop(c, B::Head, {{0, {-18, -4, 0}}, {0.3f, {-18, 4, 0}}});
    Loop(c, B::LeftUpperArm, {{0, {-60, 0, -12}}, {0.3f, {-45, 0, -16}}});
    Loop(c, B::RightUpperArm, {{0, {-45, 0, 16}}, {0.3f, {-60, 0, 12}}});
  }
  {  // Throw: the strike: it rears up, arms flung wide, then lunges face first, claws out
     // (once, held at the lunge).
    AnimationClip& c = clips.emplace_back("Throw", 1.0f, false);
    c.Key(B::Spine, 0, {20, 0, 0}).Key(B::Spine, 0.3f, {-14, 0, 0}).Key(B::Spine, 0.5f, {38, 0, 0});
    c.Key(B::Spine, 1.0f, {34, 0, 0});
    c.Key(B::Chest, 0, {0, 0, 0}).Key(B::Chest, 0.3f, {-12, 0, 0}).Key(B::Chest, 0.5f, {16, 0, 0});
    c.Key(B::Chest, 1.0f, {14, 0, 0});
    c.Key(B::Neck, 0, {-10, 0, 0}).Key(B::Neck, 0.3f, {-25, 0, 0}).Key(B::Neck, 0.5f, {10, 0, 0});
    c.Key(B::Neck, 1.0f, {12, 0, 0});
    c.Key(B::Head, 0, {-5, 0, 0}).Key(B::Head, 0.3f, {-30, 0, 12}).Key(B::Head, 0.5f, {-48, 0, -6});
    c.Key(B::Head, 1.0f, {-46, 0, -10});
    for (const float s : {-1.0f, 1.0f}) {
      const B upper = s < 0 ? B::LeftUpperArm : B::RightUpperArm;
      const B lower = s < 0 ? B::LeftLowerArm : B::RightLowerArm;
      c.Key(upper, 0, {-20, 0, 8 * s})
          .Key(upper, 0.3f, {-70, 0, 75 * s})   // flung up and wide
          .Key(upper, 0.5f, {-100, 0, 22 * s})  // thrust forward at the face in front
          .Key(upper, 1.0f, {-95, 0, 18 * s});
      c.Key(lower, 0, {-20, 0, 0}).Key(lower, 0.3f, {-80, 0, 0}).Key(lower, 0.5f, {-12, 0, 0});
      c.Key(lower, 1.0f, {-18, 0, 0});
    }
    c.Key(B::LeftUpperLeg, 0, {0, 0, 0}).Key(B::LeftUpperLeg, 0.5f, {-38, 0, 0});
    c.Key(B::LeftUpperLeg, 1.0f, {-36, 0, 0});
    c.Key(B::LeftLowerLeg, 0, {0, 0, 0}).Key(B::LeftLowerLeg, 0.5f, {40, 0, 0});
    c.Key(B::LeftLowerLeg, 1.0f, {38, 0, 0});
    c.Key(B::RightUpperLeg, 0, {0, 0, 0}).Key(B::RightUpperLeg, 0.5f, {18, 0, 0});
    c.Key(B::RightUpperLeg, 1.0f, {18, 0, 0});
  }
  {  // Laugh: cackling fits, head thrown back, then snapped forward to stare; arms spread,
     // clawing, the whole trunk convulsing.
    AnimationClip& c = clips.emplace_back("Laugh", 1.2f, true);
    Loop(c, B::Spine,
         {{0, {-14, 0, 0}},
          {0.2f, {-4, 0, 3}},
          {0.4f, {-14, 0, 0}},
          {0.6f, {-4, 0, -3}},
          {0.8f, {10, 0, 0}},
          {1.0f, {6, 0, 0}}});
    Loop(c, B::Chest,
         {{0, {-10, -5, 0}},
          {0.2f, {0, 5, 0}},
          {0.4f, {-10, -5, 0}},
          {0.6f, {0, 5, 0}},
          {0.8f, {12, 0, 0}},
          {1.0f, {8, 0, 0}}});
    Loop(c, B::Head,
         {{0, {-40, 0, 8}},
          {0.2f, {-22, 0, -6}},
          {0.4f, {-42, 0, 10}},
          {0.6f, {-20, 0, -8}},
          {0.8f, {-6, 0, 18}},
          {1.0f, {-4, 0, 20}}});  // the stare, head cocked
    for (const float s : {-1.0f, 1.0f}) {
      const B upper = s < 0 ? B::LeftUpperArm : B::RightUpperArm;
      const B lower = s < 0 ? B::LeftLowerArm : B::RightLowerArm;
      Loop(c, upper,
           {{0, {-35, 0, 60 * s}},
            {0.2f, {-45, 0, 48 * s}},
            {0.4f, {-35, 0, 62 * s}},
            {0.6f, {-45, 0, 48 * s}},
            {0.8f, {-70, 0, 30 * s}},
            {1.0f, {-72, 0, 28 * s}}});
      Loop(c, lower, {{0, {-70, 0, 0}}, {0.2f, {-95, 0, 0}}, {0.8f, {-40, 0, 0}}});
    }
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
  AddClownClips(clips);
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
