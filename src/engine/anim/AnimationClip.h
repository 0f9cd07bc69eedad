#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/HumanBone.h"

namespace engine {

/// A local rotation per bone, applied on top of the rig's rest pose (rest * offset), and the
/// height of the Hips bone as a fraction of its rest height (sitting, falling). The character's
/// own object is never part of a pose.
struct HumanPose {
  std::array<glm::quat, kHumanBoneCount> rotations;
  float hipsHeight = 1.0f;

  HumanPose() { rotations.fill(glm::quat(1, 0, 0, 0)); }
};

/// Blends two poses: t = 0 gives a, t = 1 gives b.
HumanPose BlendPoses(const HumanPose& a, const HumanPose& b, float t);

/// Keyframed local bone rotations over time; bones without a track keep their rest rotation.
/// Between keys the rotation eases in and out (smooth step), so few keys read as motion.
/// Clips never hold positions: animation does not move the character.
class AnimationClip {
 public:
  AnimationClip(std::string name, float length, bool loop);

  /// Adds a key for `bone` at `time` seconds: Euler degrees (x, y, z) as the engine reads them
  /// (QuatFromEuler). Keys of a bone must be added in increasing time.
  AnimationClip& Key(HumanBone bone, float time, const glm::vec3& degrees);
  /// Adds a key of the Hips height (fraction of rest) at `time` seconds, in increasing time.
  AnimationClip& HipsKey(float time, float fraction);

  /// The pose at `time` seconds: wrapped into the clip when it loops, held at the last key after
  /// the end when it does not.
  void Sample(float time, HumanPose& out) const;

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  bool loop() const { return loop_; }
  /// True when at least one bone has a track that differs from the rest pose.
  bool MovesAnyBone() const;

 private:
  struct Keyframe {
    float time;
    glm::quat rotation;
  };
  std::string name_;
  float length_;
  bool loop_;
  struct HeightKey {
    float time;
    float fraction;
  };
  float WrapTime(float time) const;
  std::array<std::vector<Keyframe>, kHumanBoneCount> tracks_;
  std::vector<HeightKey> hips_;
};

}  // namespace engine
