/*
 * Resets flags on the shared GameManager that would otherwise carry over from the previous level.
 */
#include "game/player/ResetVariables.h"

#include "game/core/GameManager.h"

namespace game {

void ResetVariables::Awake() {
  GameManager& gm = GameManager::Instance();
  gm.gameover = false;
  gm.win = false;
  gm.timeover = false;
  gm.Fade = false;
  // The one flag here that starts true; the kit's useOnScreenInput hook returns it.
  gm.MobileController = true;
  gm.isPlayerDetect = false;
  gm.isWindowRaycaster = false;
  gm.isPlayerEscaped = false;
  gm.isPlayShockingSound = false;
}

}  // namespace game
