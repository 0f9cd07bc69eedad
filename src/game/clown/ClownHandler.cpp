#include "game/clown/ClownHandler.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/GameManager.h"
#include "game/core/SoundController.h"
#include "game/gameplay/FadeScript.h"
#include "game/gameplay/GamePlayScript.h"
#include "game/gameplay/Game_Controller.h"
#include "kit/fps/FirstPersonController.h"
#include "kit/fps/FirstPersonLook.h"

namespace game {

namespace {

/// Decisions run on every this many counted frames.
constexpr int kDecisionEvery = 5;
/// The chase replaces the patrol's agent values with these for the rest of the level.
constexpr float kChaseSpeed = 3.0f;
constexpr float kChaseStoppingDistance = 3.0f;

void Play(engine::AudioSource* source) {
  if (source) source->Play();
}

void Hide(engine::GameObject* object) {
  if (object) object->SetActive(false);
}

SoundController* Sounds() { return SoundController::Static.get(); }

engine::GameObject* MainCamera() {
  Game_Controller* controller = Game_Controller::Static.get();
  return controller ? controller->mainCamera.get() : nullptr;
}

engine::GameObject* Player() {
  Game_Controller* controller = Game_Controller::Static.get();
  return controller ? controller->player.get() : nullptr;
}

}  // namespace

void ClownHandler::Reflect(engine::Reflector& r) {
  r.Field("positions", positions);
  r.Field("smoke", smoke);
  r.Field("lookAtTarget", lookAtTarget);
}

void ClownHandler::Start() {
  once = false;
  onetime = false;
  isFreeze = false;
  onetimeSound = false;
  count = 0;
  anim = gameObject().GetComponent<engine::Animator>();
  navMeshAgent = gameObject().GetComponent<engine::NavMeshAgent>();
  if (positions.empty()) {
    engine().log().Error(gameObject().path() +
                         ": ClownHandler needs at least one patrol point in positions");
    return;
  }
  PickPatrolPoint();
}

void ClownHandler::PickPatrolPoint() {
  rand = engine().random().Range(0, static_cast<int>(positions.size()));
  destinationPoint = positions[static_cast<size_t>(rand)];
}

void ClownHandler::Update() {
  const GameManager& gm = GameManager::Instance();
  if (gm.isPlayerEscaped) return;
  ++count;
  if (count % kDecisionEvery == 0) {
    engine::NavMeshAgent* agent = navMeshAgent.get();
    const bool agentOn = agent && agent->enabled();
    if (agentOn && destinationPoint && !gm.isPlayerDetect) {
      Patrol();
    } else if (agentOn && Player() && gm.isPlayerDetect) {
      Chase();
    }
  }
  if (onetime && lookAtTarget) {
    if (engine::GameObject* camera = MainCamera()) camera->transform().LookAt(*lookAtTarget);
  }
}

void ClownHandler::Patrol() {
  engine::NavMeshAgent& agent = *navMeshAgent;
  agent.SetDestination(destinationPoint->position());
  if (agent.remainingDistance() > agent.stoppingDistance) {
    if (anim) anim->Play("Walk1");
  } else if (!once) {
    once = true;
    if (anim) anim->Play("Idle");
    StartCoroutine(MoveAgain());
  }
}

void ClownHandler::Chase() {
  engine::NavMeshAgent& agent = *navMeshAgent;
  agent.SetDestination(Player()->transform().position());
  if (!onetime) {
    onetime = true;
    AttackTarget();
    TakeTheControls();
  }
  if (isFreeze) return;
  if (agent.remainingDistance() <= agent.stoppingDistance) {
    if (anim) anim->Play("Throw");
    StartCoroutine(PlayBlowSound());
  } else if (anim) {
    anim->Play("Walk2");
  }
}

void ClownHandler::AttackTarget() {
  navMeshAgent->speed = kChaseSpeed;
  navMeshAgent->stoppingDistance = kChaseStoppingDistance;
  if (anim) anim->Play("Walk2");
  if (SoundController* sounds = Sounds()) Play(sounds->clownNotice.get());
  if (GameManager::Instance().isVibrate) {
    engine::Haptics::Of(engine()).Play(engine::HapticType::Warning, /*fallbackToVibration=*/false);
  }
}

void ClownHandler::TakeTheControls() {
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) {
    Hide(gameplay->pause.get());
    Hide(gameplay->hint.get());
    Hide(gameplay->mobileControls.get());
    if (gameplay->textBg) Hide(&gameplay->textBg->gameObject());
    if (gameplay->firstPersonCanvas) gameplay->firstPersonCanvas->SetEnabled(false);
  }
  if (engine::GameObject* camera = MainCamera()) {
    if (camera->transform().childCount() > 0) {
      camera->transform().GetChild(0)->gameObject().SetActive(false);
    }
  }
  if (engine::GameObject* player = Player()) {
    if (auto* body = player->GetComponent<kit::fps::FirstPersonController>()) {
      body->playerFrozen = true;
    }
    if (auto* look = player->GetComponent<kit::fps::FirstPersonLook>()) look->lookEnabled = false;
  }
  if (engine::GameObject* camera = MainCamera()) camera->transform().SetLocalEulerAngles({0, 0, 0});
  StartCoroutine(PlayerCaught());
}

engine::Routine ClownHandler::MoveAgain() {
  co_await engine::WaitForSeconds{static_cast<float>(engine().random().Range(3, 5))};
  PickPatrolPoint();
  co_await engine::WaitForSeconds{1.0f};
  once = false;
}

engine::Routine ClownHandler::PlayBlowSound() {
  co_await engine::WaitForSeconds{0.55f};
  if (onetimeSound) co_return;
  onetimeSound = true;
  co_await engine::WaitForSeconds{0.5f};
  if (smoke) smoke->SetActive(true);
  if (SoundController* sounds = Sounds(); sounds && sounds->clownBlow &&
                                          !sounds->clownBlow->isPlaying()) {
    sounds->clownBlow->Play();
  }
}

engine::Routine ClownHandler::PlayerCaught() {
  co_await engine::WaitForSeconds{4.5f};
  if (SoundController* sounds = Sounds()) Play(sounds->PlayerFaint.get());
  if (GameManager::Instance().isVibrate) {
    engine::Haptics::Of(engine()).Play(engine::HapticType::MediumImpact,
                                       /*fallbackToVibration=*/false);
  }
  co_await engine::WaitForSeconds{0.5f};
  isFreeze = true;
  if (SoundController* sounds = Sounds(); sounds && sounds->clownBlow) sounds->clownBlow->Stop();
  co_await engine::WaitForSeconds{0.3f};
  if (SoundController* sounds = Sounds()) Play(sounds->clownLaugh.get());
  if (smoke) smoke->SetActive(false);
  if (anim) anim->Play("Laugh");
  co_await engine::WaitForSeconds{2.5f};
  if (FadeScript* fade = FadeScript::Static.get()) fade->FadeIn();
  co_await engine::WaitForSeconds{1.5f};
  if (GamePlayScript* gameplay = GamePlayScript::Static.get()) gameplay->LevelFail();
}

}  // namespace game
