#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Animator;
class Engine;

/// The per-engine list of animators, ticked in FramePhase::Animation (after LateUpdate, before
/// rendering) in the order they were created. Installs its frame hook on first use.
class AnimationSystem {
 public:
  /// This engine's animation system, installing it on the first call.
  static AnimationSystem& For(Engine& engine);
  void Add(Animator* animator);

 private:
  void Install(Engine& engine);
  void Tick();
  Engine* engine_ = nullptr;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
