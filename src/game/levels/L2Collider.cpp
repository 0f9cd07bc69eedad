/*
 * Shows the hide button while the player is inside the trigger and hides it on the way out, with
 * once remembering which side the player is on so that repeated events change nothing.
 */
#include "game/levels/L2Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Engine.h"
#include "game/levels/L2Script.h"

namespace game {

void L2Collider::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || once) return;
  once = true;
  ShowHideButton(true);
}

void L2Collider::OnTriggerExit(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || !once) return;
  once = false;
  ShowHideButton(false);
}

void L2Collider::ShowHideButton(bool show) {
  L2Script* director = L2Script::Static.get();
  // The button belongs to the director, so both must exist; otherwise the warning below is logged.
  if (director && director->hideButton) {
    director->hideButton->SetActive(show);
    return;
  }
  engine().log().Warning(gameObject().path() +
                         ": the hut has no hide button to offer (no L2Script with a hideButton "
                         "on the level's root)");
}

}  // namespace game
