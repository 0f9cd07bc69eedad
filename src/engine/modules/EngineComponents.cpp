/*
 * Fills the global component registry in one call: Transform is registered here directly, while
 * the render, UI, audio, physics, navigation and animation types come from the register function
 * of their own module.
 */
#include "engine/modules/EngineComponents.h"

#include "engine/anim/AnimationComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"

namespace engine {

void RegisterEngineComponents() {
  ComponentRegistry::Global().Register<Transform>("Transform");
  RegisterRenderComponents();
  RegisterUiComponents();
  RegisterAudioComponents();
  RegisterPhysicsComponents();
  RegisterNavComponents();
  RegisterAnimationComponents();
}

}  // namespace engine
