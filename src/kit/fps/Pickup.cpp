/*
 * Moves a world object into the player's possession: its id goes to the inventory, and the object
 * itself goes to the hand or is deactivated.
 */
#include "kit/fps/Pickup.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "kit/fps/Drawer.h"
#include "kit/fps/InteractionManager.h"
#include "kit/fps/Inventory.h"

namespace kit::fps {

std::string Pickup::Prompt() const {
  return "Pick up " + Name();
}

bool Pickup::CanInteract() const {
  // The search starts at the parent. Inside a drawer the pickup is usable only when fully Open,
  // not while Opening or Closing; outside one it always is.
  const engine::Transform* parent = transform().parent();
  const Drawer* drawer = parent ? parent->gameObject().GetComponentInParent<Drawer>() : nullptr;
  return !drawer || drawer->state() == OpenState::Open;
}

void Pickup::Interact(InteractionManager& by) {
  if (Inventory* inv = by.FindInventory()) {
    inv->AddItem(itemId, Name());
  } else {
    engine().log().Warning(gameObject().path() + ": picked up '" + itemId +
                           "' but the player has no Inventory (add one to the player)");
  }
  if (holdable) {
    by.Hold(gameObject());
  } else {
    gameObject().SetActive(false);
  }
  by.PlaySound(pickupSound);
  // Raised last, so listeners find the inventory and the hand already updated.
  onPickedUp.Invoke();
}

void Pickup::Reflect(engine::Reflector& r) {
  r.Field("itemId", itemId);
  r.Field("displayName", displayName);
  r.Field("holdable", holdable);
  r.Field("pickupSound", pickupSound);
  r.Field("heldPrompt", heldPrompt);
  r.Field("onPickedUp", onPickedUp);
}

}  // namespace kit::fps
