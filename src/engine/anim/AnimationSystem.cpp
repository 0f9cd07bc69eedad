/*
 * Hooks one Tick per engine into the Animation phase, which drops destroyed animators and passes
 * the frame's delta time to the active, enabled ones.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/runtime/Engine.h"

namespace engine {

AnimationSystem& AnimationSystem::For(Engine& engine) {
  AnimationSystem& system = engine.Singleton<AnimationSystem>();
  system.Install(engine);
  return system;
}

void AnimationSystem::Install(Engine& engine) {
  // For() calls this every time; the guard prevents a second hook, which would tick animators
  // twice a frame.
  if (engine_) return;
  engine_ = &engine;
  engine.AddSystem(FramePhase::Animation, [this] { Tick(); });
}

void AnimationSystem::Add(Animator* animator) {
  animators_.emplace_back(animator);
}

void AnimationSystem::Tick() {
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                  [](const Ref<Animator>& a) { return !a; }),
                   animators_.end());
  const float dt = engine_->time().deltaTime();
  // Indexed: an IK callback may create animators, which are ticked from the next frame.
  const size_t count = animators_.size();
  for (size_t i = 0; i < count; ++i) {
    // Read afresh from the vector: an earlier callback may have grown it or destroyed this
    // animator.
    Animator* a = animators_[i].get();
    if (a && a->isActiveAndEnabled()) a->Tick(dt);
  }
}

}  // namespace engine
