#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace kit::fps {

class InteractionManager;

/// Something the player can use by aiming at it and pressing "Interact": a door, a drawer, a
/// pickup, a keypad. The InteractionManager finds it on the object its aim ray hits or on an
/// ancestor of that object, shows its prompt on the HUD and calls Interact when "Interact" goes
/// down. Only active, enabled interactables that can be used now are aimed at; a disabled one
/// lets the search go on to its ancestors.
class Interactable : public engine::Behaviour {
 public:
  /// The words the HUD shows while it is aimed at ("Open", "Close", "Pick up Key", "Locked").
  virtual std::string Prompt() const = 0;
  /// False while it cannot be used (a pickup in a shut drawer, an object being held); the aim
  /// then passes on to its ancestors.
  virtual bool CanInteract() const { return true; }
  /// The player used it. Called from the manager's Update.
  virtual void Interact(InteractionManager& by) = 0;

 protected:
  Interactable() = default;
};

}  // namespace kit::fps
