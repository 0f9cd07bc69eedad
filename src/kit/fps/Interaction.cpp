/*
 * Binds each interaction component type to the name that scene data uses for it.
 */
#include "kit/fps/Interaction.h"

#include "engine/scene/ComponentRegistry.h"
#include "kit/fps/CodePanel.h"
#include "kit/fps/Drawer.h"
#include "kit/fps/FirstPersonHud.h"
#include "kit/fps/InteractionManager.h"
#include "kit/fps/Inventory.h"
#include "kit/fps/Pickup.h"
#include "kit/fps/SwingDoor.h"

namespace kit::fps {

void RegisterInteractionComponents() {
  auto& r = engine::ComponentRegistry::Global();
  // Each string is the lookup key for its type, so renaming one here breaks scene data that still
  // uses the old name.
  r.Register<InteractionManager>("InteractionManager");
  r.Register<Inventory>("Inventory");
  r.Register<FirstPersonHud>("FirstPersonHud");
  r.Register<SwingDoor>("SwingDoor");
  r.Register<Drawer>("Drawer");
  r.Register<Pickup>("Pickup");
  r.Register<CodePanel>("CodePanel");
}

}  // namespace kit::fps
