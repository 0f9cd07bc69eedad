#pragma once

#include <string>

#include "engine/scene/Event.h"
#include "kit/fps/Interactable.h"

namespace kit::fps {

/// An item the player picks up (prompt "Pick up " + displayName). Picking it up adds `itemId`
/// to the player's Inventory, then either puts the object in the hand (`holdable`) or hides it
/// (deactivates its object), plays `pickupSound` on the player and runs `onPickedUp` (scene
/// bindings, then listeners). Inside a Drawer it can only be picked up while that drawer is
/// fully open; until then the aim passes on to the drawer.
class Pickup final : public Interactable {
 public:
  /// Inventory id ("Key", "MainDoorKey", "Map").
  std::string itemId;
  /// Name in the prompt and the HUD's item list; the id when empty.
  std::string displayName;
  /// Goes to the hand (and can be dropped again) instead of only into the inventory.
  bool holdable = false;
  std::string pickupSound = "click";
  /// What the HUD says while this is in the hand and nothing is aimed at (Interact then drops
  /// it). Empty: nothing, for an item only good for one thing (a key shows its use at its lock,
  /// not an invitation to drop it).
  std::string heldPrompt = "Drop";
  /// Runs after the item is in the inventory and the object hidden or held.
  engine::Event onPickedUp;

  std::string Prompt() const override;
  bool CanInteract() const override;
  void Interact(InteractionManager& by) override;
  void Reflect(engine::Reflector& r) override;

 private:
  std::string Name() const { return displayName.empty() ? itemId : displayName; }
};

}  // namespace kit::fps
