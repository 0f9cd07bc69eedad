#pragma once

namespace kit::fps {

/// Registers the interaction components of the first-person kit with
/// engine::ComponentRegistry::Global(): InteractionManager, Inventory, FirstPersonHud,
/// SwingDoor, Drawer, Pickup and CodePanel. Called by RegisterFpsKitComponents().
void RegisterInteractionComponents();

}  // namespace kit::fps
