/*
 * Keeps a companion running after the player by giving its agent a fresh destination on every
 * fifth frame and matching the animation to the distance left. A missing or disabled agent, or a
 * missing player, skips the decision.
 */
#include "game/clown/FollowPlayer.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/clown/ClownCatch.h"

namespace game {

void FollowPlayer::Start() {
  count = 0;
  anim = gameObject().GetComponent<engine::Animator>();
  navMeshAgent = gameObject().GetComponent<engine::NavMeshAgent>();
}

void FollowPlayer::Update() {
  ++count;
  if (count % 5 != 0 || !navMeshAgent || !navMeshAgent->enabled()) return;
  engine::GameObject* player = LevelPlayer();
  if (!player || !player->activeInHierarchy()) return;
  engine::NavMeshAgent& agent = *navMeshAgent;
  agent.SetDestination(player->transform().position());
  if (anim) anim->Play(agent.remainingDistance() <= agent.stoppingDistance ? "Idle1" : "Run");
}

}  // namespace game
