/*
 * Runs two tests side by side in Update: agent decisions on every fifth frame steer and animate
 * the chase, while a range check on every frame starts the catch. The check leads to
 * PlayBlowSound, which ends the game, takes the controls and blows; `onetimeSound` then lets
 * Update turn the camera.
 */
#include "game/clown/ClownHandler1.h"

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "game/core/GameManager.h"

namespace game {

void (*ClownHandler1::hideFriend)() = nullptr;

namespace {

constexpr int kDecisionEvery = 5;
constexpr float kChaseSpeed = 4.0f;
constexpr float kChaseStoppingDistance = 3.0f;

}  // namespace

void ClownHandler1::Reflect(engine::Reflector& r) {
  r.Field("smoke", smoke);
  r.Field("lookAtTarget", lookAtTarget);
  r.Field("range", range);
}

void ClownHandler1::Start() {
  count = 0;
  once = false;
  onetime = false;
  isFreeze = false;
  onetimeSound = false;
  FetchBody();
}

void ClownHandler1::Update() {
  ++count;
  engine::GameObject* player = LevelPlayer();
  if (player) {
    distance = glm::distance(player->transform().position(), transform().position());
  }
  if (count % kDecisionEvery == 0 && navMeshAgent && navMeshAgent->enabled() && player &&
      GameManager::Instance().isPlayerEscaped) {
    engine::NavMeshAgent& agent = *navMeshAgent;
    agent.SetDestination(player->transform().position());
    if (!onetime) {
      onetime = true;
      Announce(kChaseSpeed, kChaseStoppingDistance);
    }
    if (!isFreeze)
      PlayState(agent.remainingDistance() <= agent.stoppingDistance ? "Throw" : "Walk2");
  }
  // `distance` keeps its last value while there is no player, hence the second player test; `once`
  // limits the catch to one routine.
  if (player && distance < range && !once) {
    once = true;
    StartCoroutine(PlayBlowSound());
  }
  if (onetimeSound) TurnCamera();
}

engine::Routine ClownHandler1::PlayBlowSound() {
  co_await engine::WaitForSeconds{0.55f};
  if (onetimeSound) co_return;
  onetimeSound = true;
  GameManager::Instance().gameover = true;
  if (hideFriend) hideFriend();
  // The catch's clock starts here, 0.55 s after the range check, so the level fails about 9.85 s
  // after that check.
  TakeTheControls();
  co_await engine::WaitForSeconds{0.5f};
  Blow();
}

}  // namespace game
