/*
 * Turns the player's first entry into an escape by raising a shared flag and switching on the
 * clown's chase.
 */
#include "game/levels/L8Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/clown/ClownHandler1.h"
#include "game/core/GameManager.h"
#include "game/gameplay/Game_Controller.h"

namespace game {

void L8Collider::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || once) return;
  once = true;
  // Set ahead of the controller check, so the escape counts even when there is no clown to send.
  GameManager::Instance().isPlayerEscaped = true;
  Game_Controller* controller = Game_Controller::Static.get();
  if (!controller || !controller->clown) return;
  if (ClownHandler1* chase = controller->clown->GetComponent<ClownHandler1>())
    chase->SetEnabled(true);
}

}  // namespace game
