/*
 * Uses up level 4's truck key on the player's first contact, through the director published by
 * L4Script.
 */
#include "game/levels/L4Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/levels/L4Script.h"
#include "kit/fps/InteractionManager.h"

namespace game {

void L4Collider::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || once) return;
  // Set before the director lookup, so an entry that finds no director still counts as the first.
  once = true;
  L4Script* director = L4Script::Static.get();
  if (!director) return;
  if (director->truckKey) director->truckKey->SetActive(false);
  if (director->interactionManager) director->interactionManager->ClearHeldObject();
}

}  // namespace game
