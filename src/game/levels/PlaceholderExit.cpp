/*
 * Ends the level as won when the player enters, provided a GamePlayScript is there to take the
 * result.
 */
#include "game/levels/PlaceholderExit.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/gameplay/GamePlayScript.h"

namespace game {

void PlaceholderExit::OnTriggerEnter(engine::Collider& other) {
  if (reached_ || !other.gameObject().CompareTag("Player")) return;
  GamePlayScript* gameplay = GamePlayScript::Static.get();
  if (!gameplay) {
    engine().log().Warning("PlaceholderExit '" + gameObject().path() +
                           "': no GamePlayScript in the scene, so the level cannot be won here");
    return;
  }
  // Set only once the win can be delivered, so an entry without a GamePlayScript logs a warning
  // and leaves the exit usable.
  reached_ = true;
  if (gameplay->pause) gameplay->pause->SetActive(false);
  gameplay->LevelWin();
}

}  // namespace game
