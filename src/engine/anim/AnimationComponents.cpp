/*
 * Ties the Animator class to the name "Animator" in the process-wide component registry.
 */
#include "engine/anim/AnimationComponents.h"

#include "engine/anim/Animator.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterAnimationComponents() {
  auto& r = ComponentRegistry::Global();
  r.Register<Animator>("Animator");
}

}  // namespace engine
