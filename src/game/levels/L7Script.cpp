/*
 * Sets up level 7 and plays its ending. Opened lets a single LevelWin coroutine start, with
 * closing_ as the latch, and that coroutine hides the HUD, fades to black and then either reports
 * the win or gives way to a catch.
 */
#include "game/levels/L7Script.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameManager.h"
#include "game/gameplay/FadeScript.h"
#include "game/gameplay/GamePlayScript.h"

namespace game {

namespace {
constexpr float kHudOffSeconds = 2.0f;
constexpr float kBlackSeconds = 1.0f;
}  // namespace

engine::Ref<L7Script> L7Script::Static;

void L7Script::Awake() {
  Static = this;
}

void L7Script::Reflect(engine::Reflector& r) {
  r.Field("door1", door1);
  r.Field("door2", door2);
  r.Field("kid", kid);
  r.Operation("Opened", this, &L7Script::Opened);
}

void L7Script::Start() {
  closing_ = false;
  if (door1) door1->SetEnabled(true);
  if (door2) door2->SetEnabled(true);
  if (kid) kid->Play("Sit");
}

void L7Script::Opened() {
  if (closing_) return;
  // Set before the coroutine starts, so using the door again during the sequence returns at the
  // check above.
  closing_ = true;
  StartCoroutine(LevelWin());
}

engine::Routine L7Script::LevelWin() {
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) {
    if (gameplay->pause) gameplay->pause->SetActive(false);
    if (gameplay->firstPersonCanvas) gameplay->firstPersonCanvas->SetEnabled(false);
  }
  co_await engine::WaitForSeconds{kHudOffSeconds};
  if (FadeScript* fade = FadeScript::Static.get()) fade->FadeIn();
  co_await engine::WaitForSeconds{kBlackSeconds};
  // A catch that has begun (the clown's sight met the player) ends the level itself, as failed.
  const GameManager& gm = GameManager::Instance();
  // Tested after both waits, 2 s + 1 s = 3 s after the door was used, so a detection flagged
  // during the fade still cancels the win.
  if (gm.isPlayerDetect || gm.gameover) co_return;
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) gameplay->LevelWin();
}

}  // namespace game
