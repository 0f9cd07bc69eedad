/*
 * Makes the first-person kit's components known by name to the engine-wide registry, handing the
 * interaction set over to its own function.
 */
#include "kit/fps/FpsKit.h"

#include "engine/scene/ComponentRegistry.h"
#include "kit/fps/FirstPersonController.h"
#include "kit/fps/FirstPersonLook.h"
#include "kit/fps/Interaction.h"

namespace kit::fps {

void RegisterFpsKitComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<FirstPersonController>("FirstPersonController");
  r.Register<FirstPersonLook>("FirstPersonLook");
  RegisterInteractionComponents();
}

}  // namespace kit::fps
