/*
 * Drives the clown from patrol to catch. On decision frames Update picks Patrol or Chase by
 * GameManager's detection flag, and Patrol leaves the pause and the next point to MoveAgain. The
 * first Chase sets `onetime` and takes the controls, which starts the catch's clock; from then on
 * Update turns the camera, and PlayBlowSound runs beside that clock.
 */
#include "game/clown/ClownHandler.h"

#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "game/core/GameManager.h"

namespace game {

namespace {

/// Decisions run on every this many counted frames.
constexpr int kDecisionEvery = 5;
/// The chase replaces the patrol's agent values with these for the rest of the level.
constexpr float kChaseSpeed = 3.0f;
constexpr float kChaseStoppingDistance = 3.0f;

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
  FetchBody();
  if (positions.empty()) {
    engine().log().Error(gameObject().path() +
                         ": ClownHandler needs at least one patrol point in positions");
    // destinationPoint stays null, so Update skips the patrol; a detected player is still chased.
    return;
  }
  PickPatrolPoint();
}

// Needs a non-empty list. Each draw ignores the previous one, so the same point can come up twice
// running.
void ClownHandler::PickPatrolPoint() {
  rand = engine().random().Range(0, static_cast<int>(positions.size()));
  destinationPoint = positions[static_cast<size_t>(rand)];
}

void ClownHandler::Update() {
  const GameManager& gm = GameManager::Instance();
  if (gm.isPlayerEscaped) return;
  ++count;
  if (count % kDecisionEvery == 0) {
    const bool agentOn = navMeshAgent && navMeshAgent->enabled();
    if (agentOn && destinationPoint && !gm.isPlayerDetect) {
      Patrol();
    } else if (agentOn && LevelPlayer() && gm.isPlayerDetect) {
      Chase();
    }
  }
  if (onetime) TurnCamera();
}

void ClownHandler::Patrol() {
  engine::NavMeshAgent& agent = *navMeshAgent;
  agent.SetDestination(destinationPoint->position());
  if (agent.remainingDistance() > agent.stoppingDistance) {
    PlayState("Walk1");
  } else if (!once) {
    once = true;
    PlayState("Idle");
    StartCoroutine(MoveAgain());
  }
}

void ClownHandler::Chase() {
  engine::NavMeshAgent& agent = *navMeshAgent;
  agent.SetDestination(LevelPlayer()->transform().position());
  if (!onetime) {
    onetime = true;
    Announce(kChaseSpeed, kChaseStoppingDistance);
    TakeTheControls();
  }
  // Once PlayerCaught has frozen the clown, neither "Throw" nor "Walk2" may be played again, or it
  // would replace the laugh that follows 0.3 s later.
  if (isFreeze) return;
  if (agent.remainingDistance() <= agent.stoppingDistance) {
    PlayState("Throw");
    if (!onetimeSound && blowing.done()) blowing = StartCoroutine(PlayBlowSound());
  } else {
    PlayState("Walk2");
  }
}

engine::Routine ClownHandler::MoveAgain() {
  co_await engine::WaitForSeconds{static_cast<float>(engine().random().Range(3, 5))};
  PickPatrolPoint();
  // `once` stays set for another second while decision frames already send the agent to the new
  // point, so the arrival test cannot start a second pause before the clown sets off.
  co_await engine::WaitForSeconds{1.0f};
  once = false;
}

engine::Routine ClownHandler::PlayBlowSound() {
  co_await engine::WaitForSeconds{0.55f};
  onetimeSound = true;
  co_await engine::WaitForSeconds{0.5f};
  Blow();
}

}  // namespace game
