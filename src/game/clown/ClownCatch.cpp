/*
 * Plays out the clown catching the player, from the warning to the lost level. Announce sets the
 * clown walking with its notice sound, TakeTheControls strips the interface and freezes the
 * player, and the PlayerCaught coroutine it starts runs the timed ending. FetchBody has to fill
 * the animator and agent pointers first, because the steps that use them quietly do nothing on
 * null. Controllers are reached through their statics and checked at each use, so a missing one
 * skips its own effect and the sequence goes on.
 */
#include "game/clown/ClownCatch.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/device/Haptics.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/clown/ClownScare.h"
#include "game/core/GameManager.h"
#include "game/core/SoundController.h"
#include "game/gameplay/FadeScript.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/gameplay/Game_Controller.h"
#include "kit/fps/FirstPersonController.h"
#include "kit/fps/FirstPersonLook.h"

namespace game {

namespace {

SoundController* Sounds() {
  return SoundController::Static.get();
}

void Play(engine::AudioSource* source) {
  if (source) source->Play();
}

void Hide(engine::GameObject* object) {
  if (object) object->SetActive(false);
}

// Obeys the player's vibration setting, and asks for no plain vibration as a substitute.
void Haptic(engine::Engine& e, engine::HapticType type) {
  if (GameManager::Instance().isVibrate) {
    engine::Haptics::Of(e).Play(type, /*fallbackToVibration=*/false);
  }
}

}  // namespace

engine::GameObject* LevelPlayer() {
  Game_Controller* controller = Game_Controller::Static.get();
  return controller ? controller->player.get() : nullptr;
}

engine::GameObject* LevelCamera() {
  Game_Controller* controller = Game_Controller::Static.get();
  return controller ? controller->mainCamera.get() : nullptr;
}

void CatchingClown::FetchBody() {
  anim = gameObject().GetComponent<engine::Animator>();
  navMeshAgent = gameObject().GetComponent<engine::NavMeshAgent>();
}

void CatchingClown::PlayState(const char* state) {
  if (anim) anim->Play(state);
}

void CatchingClown::Announce(float speed, float stoppingDistance) {
  if (navMeshAgent) {
    navMeshAgent->speed = speed;
    navMeshAgent->stoppingDistance = stoppingDistance;
  }
  PlayState("Walk2");
  if (SoundController* sounds = Sounds()) Play(sounds->clownNotice.get());
  Haptic(engine(), engine::HapticType::Warning);
}

// Call it once per catch: each call starts another PlayerCaught, and with it another LevelFail.
void CatchingClown::TakeTheControls() {
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) {
    Hide(gameplay->pause.get());
    Hide(gameplay->hint.get());
    Hide(gameplay->mobileControls.get());
    if (gameplay->textBg) Hide(&gameplay->textBg->gameObject());
    if (gameplay->firstPersonCanvas) gameplay->firstPersonCanvas->SetEnabled(false);
  }
  engine::GameObject* camera = LevelCamera();
  // GetChild(0) needs at least one child, and only that first one is switched off.
  if (camera && camera->transform().childCount() > 0) {
    camera->transform().GetChild(0)->gameObject().SetActive(false);
  }
  if (engine::GameObject* player = LevelPlayer()) {
    if (auto* body = player->GetComponent<kit::fps::FirstPersonController>()) {
      body->playerFrozen = true;
    }
    if (auto* look = player->GetComponent<kit::fps::FirstPersonLook>()) look->lookEnabled = false;
  }
  // Clears the tilt left by looking around; with look already disabled above, TurnCamera can then
  // aim from a level view.
  if (camera) camera->transform().SetLocalEulerAngles({0, 0, 0});
  StartCoroutine(PlayerCaught());
}

void CatchingClown::Scare() {
  if (auto* scare = gameObject().GetComponent<ClownScare>()) scare->Strike();
}

void CatchingClown::Blow() {
  if (smoke) smoke->SetActive(true);
  Scare();
  // A blow sound still playing is left to run on, so repeated calls do not restart it, though
  // smoke and scare are triggered each time.
  if (SoundController* sounds = Sounds();
      sounds && sounds->clownBlow && !sounds->clownBlow->isPlaying()) {
    sounds->clownBlow->Play();
  }
}

void CatchingClown::TurnCamera() {
  if (!lookAtTarget) return;
  if (engine::GameObject* camera = LevelCamera()) camera->transform().LookAt(*lookAtTarget);
}

// The waits add up to 9.3 s: faint at 4.5, freeze at 5.0, laugh at 5.3, fade at 7.8, then the
// level fails.
engine::Routine CatchingClown::PlayerCaught() {
  co_await engine::WaitForSeconds{4.5f};
  // Statics are looked up again after each wait instead of being held across it, since the object
  // may have gone meanwhile.
  if (SoundController* sounds = Sounds()) Play(sounds->PlayerFaint.get());
  Haptic(engine(), engine::HapticType::MediumImpact);
  co_await engine::WaitForSeconds{0.5f};
  isFreeze = true;
  if (SoundController* sounds = Sounds(); sounds && sounds->clownBlow) sounds->clownBlow->Stop();
  co_await engine::WaitForSeconds{0.3f};
  if (SoundController* sounds = Sounds()) Play(sounds->clownLaugh.get());
  if (smoke) smoke->SetActive(false);
  PlayState("Laugh");
  Scare();  // when no blow came
  co_await engine::WaitForSeconds{2.5f};
  // The fade gets 1.5 s to run before LevelFail is called.
  if (FadeScript* fade = FadeScript::Static.get()) fade->FadeIn();
  co_await engine::WaitForSeconds{1.5f};
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) gameplay->LevelFail();
}

}  // namespace game
