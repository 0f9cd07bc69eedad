/*
 * Ends a level when the player's collider enters the trigger. The contact picks one of two
 * routines: the plain win, or in level 8 a rescue ending with a cut scene between two fades. Both
 * mark GameManager as won, clear the screen through shared helpers and finish in
 * GamePlayScript::LevelWin. The scene's objects are reached through their Static references and
 * checked for null, so a missing one costs its step and not the whole ending.
 */
#include "game/levels/L1Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerPrefs.h"
#include "game/gameplay/FadeScript.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/gameplay/Game_Controller.h"
#include "game/levels/L8Script.h"

namespace game {

namespace {

constexpr int kEscapeLevel = 8;

void Hide(engine::GameObject* go) {
  if (go) go->SetActive(false);
}

/// What every ending takes away first: the pause button, the HUD and the torch in the hand.
void ClearTheView() {
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) {
    Hide(gameplay->pause.get());
    if (gameplay->firstPersonCanvas) gameplay->firstPersonCanvas->SetEnabled(false);
  }
  if (Game_Controller* controller = Game_Controller::Static.get();
      controller && controller->mainCamera) {
    engine::Transform& camera = controller->mainCamera->transform();
    // The child is taken by position, so the object to be hidden has to stay child 0 of the
    // camera.
    if (camera.childCount() > 0) camera.GetChild(0)->gameObject().SetActive(false);
  }
}

void FadeToBlack() {
  if (FadeScript* fade = FadeScript::Static.get()) fade->FadeIn();
}

void Win() {
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) gameplay->LevelWin();
}

}  // namespace

void L1Collider::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || once) return;
  // Set before the routine starts: the ending takes seconds, and another contact in that time must
  // not start a second one.
  once = true;
  StartCoroutine(_PlayerPrefs::GetCurrentLevelNumber() == kEscapeLevel ? StartCutScene()
                                                                       : LevelWin());
}

engine::Routine L1Collider::LevelWin() {
  GameManager::Instance().win = true;
  ClearTheView();
  co_await engine::WaitForSecondsRealtime{2.0f};
  FadeToBlack();
  co_await engine::WaitForSecondsRealtime{1.0f};
  Win();
}

engine::Routine L1Collider::StartCutScene() {
  GameManager::Instance().win = true;
  if (Game_Controller* controller = Game_Controller::Static.get()) Hide(controller->clown.get());
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) {
    Hide(gameplay->hint.get());
    Hide(gameplay->mobileControls.get());
  }
  ClearTheView();
  co_await engine::WaitForSecondsRealtime{2.0f};
  FadeToBlack();
  co_await engine::WaitForSecondsRealtime{1.0f};
  if (FadeScript* fade = FadeScript::Static.get()) fade->FadeOut();
  if (L8Script* director = L8Script::Static.get(); director && director->cutScene) {
    director->cutScene->SetActive(true);
  }
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) {
    if (gameplay->hintText) {
      gameplay->hintText->SetText(
          "Thanks my friend for saving my life.\n I will never forget this.");
    }
    gameplay->FadeIn();
  }
  // The thanks come up 3 s after the contact, so black follows at 9 s and LevelWin at 10 s.
  co_await engine::WaitForSecondsRealtime{6.0f};
  FadeToBlack();
  co_await engine::WaitForSecondsRealtime{1.0f};
  Win();
}

}  // namespace game
