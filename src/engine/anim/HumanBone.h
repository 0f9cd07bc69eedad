#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace engine {

/// The bones of the humanoid rig. Each is a descendant Transform of the character object with
/// exactly this name; body parts hang below the bones, so posing a bone moves them.
enum class HumanBone {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  Count
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

/// The object name of each bone, in HumanBone order.
inline constexpr std::array<std::string_view, kHumanBoneCount> kHumanBoneNames = {
    "Hips",         "Spine",    "Chest",         "Neck",          "Head",      "LeftUpperArm",
    "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg",
    "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};

inline constexpr std::string_view HumanBoneName(HumanBone bone) {
  return kHumanBoneNames[static_cast<size_t>(bone)];
}

}  // namespace engine
