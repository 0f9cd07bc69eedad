#pragma once

#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

/// The clips of the humanoid rig, made in code once and shared by every animator: "Idle",
/// "Idle1", "Idle2", "Walk", "Walk1" (slow stalk), "Walk2" (fast lurch), "Run", "Throw",
/// "Laugh", "LookAround", "LookPose", "Die" (a collapse, held at its end), "Sit", "ScaryIdle".
class HumanClips {
 public:
  /// The clip of a state name (exact, case-sensitive); null when there is none.
  static const AnimationClip* Find(std::string_view state);
  /// Every clip, in the order above.
  static const std::vector<AnimationClip>& All();
};

}  // namespace engine
