/*
 * Turns the shared detection flag into a failed level: Update polls the flag, freezes the player
 * and starts the fade, then a coroutine reports the failure after the delay.
 */
#include "game/levels/PlaceholderCatch.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "game/core/GameManager.h"
#include "game/gameplay/FadeScript.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/gameplay/Game_Controller.h"
#include "kit/fps/FirstPersonController.h"
#include "kit/fps/FirstPersonLook.h"

namespace game {

void PlaceholderCatch::Update() {
  if (caught_ || !GameManager::Instance().isPlayerDetect) return;
  // Latched first because Update runs every frame; while the flag stays set, each frame would
  // otherwise start another fade and another failure.
  caught_ = true;
  // Without a controller or player only the freeze is skipped; the fade and the failure still
  // follow.
  if (Game_Controller* controller = Game_Controller::Static.get();
      controller && controller->player) {
    engine::GameObject& player = *controller->player;
    if (auto* body = player.GetComponent<kit::fps::FirstPersonController>())
      body->playerFrozen = true;
    if (auto* look = player.GetComponent<kit::fps::FirstPersonLook>()) look->lookEnabled = false;
  }
  if (FadeScript* fade = FadeScript::Static.get()) fade->FadeIn();
  StartCoroutine(FailAfterFade());
}

engine::Routine PlaceholderCatch::FailAfterFade() {
  co_await engine::WaitForSeconds{failDelay};
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) gameplay->LevelFail();
}

void PlaceholderCatch::Reflect(engine::Reflector& r) {
  r.Field("failDelay", failDelay);
}

}  // namespace game
