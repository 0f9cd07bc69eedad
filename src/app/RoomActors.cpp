/*
 * Small scene components that move things about a room or report what happens in it. PatrolWalker
 * and SightProbe work frame by frame, TriggerReporter reacts to collider events, and SwingingDoor
 * and Pacer start one endless tween and then leave the motion to it. Each type hands its public
 * fields to the reflector by name, while the private progress counters stay out of it.
 */
#include "app/RoomActors.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace app {

void PatrolWalker::Reflect(engine::Reflector& r) {
  r.Field("points", points);
  r.Field("pause", pause);
  r.Field("walkState", walkState);
}

// The agent must sit on this object, while the animator may be on a child and is optional. Without
// an agent the walker logs a warning and Update does nothing.
void PatrolWalker::Start() {
  agent_ = GetComponent<engine::NavMeshAgent>();
  animator_ = gameObject().GetComponentInChildren<engine::Animator>();
  if (!agent_)
    engine().log().Warning("PatrolWalker on " + gameObject().path() + " needs a NavMeshAgent");
  if (agent_ && !points.empty() && points[0]) agent_->SetDestination(points[0]->position());
}

void PatrolWalker::Update() {
  if (!agent_ || points.empty() || ++frame_ % 5 != 0) return;
  // Only every fifth call gets here, so the frame time is scaled by five to stand for the skipped
  // ones. At 60 fps a step is about 0.083 s, and a pause of 1.5 s takes about 18 steps.
  const float dt = engine().time().deltaTime() * 5.0f;
  if (agent_->arrived()) {
    if (animator_) animator_->Play("Idle");
    waited_ += dt;
    if (waited_ < pause) return;
    waited_ = 0.0f;
    // Wraps to the first point after the last: with three points 0, 1, 2, 0. The empty list was
    // ruled out above, so the modulo never divides by zero. An unset point gives no new
    // destination.
    next_ = (next_ + 1) % points.size();
    if (points[next_]) agent_->SetDestination(points[next_]->position());
  } else if (animator_) {
    animator_->Play(walkState);
  }
}

void SightProbe::Reflect(engine::Reflector& r) {
  r.Field("target", target);
  r.Field("status", status);
  r.Field("range", range);
}

void SightProbe::Update() {
  if (!target) return;
  const glm::vec3 from = transform().position();
  const glm::vec3 to = target->transform().position();
  engine::Ray ray{from, glm::normalize(to - from)};
  engine::RaycastHit hit;
  // The ray must hit the target itself within range. A miss counts as not seen, just like a hit on
  // something else.
  const bool sees =
      engine::Physics::Of(engine()).Raycast(ray, range, &hit) && hit.gameObject == target.get();
  engine::Physics::DrawRay(from, ray.direction * range,
                           sees ? glm::vec4(0, 1, 0, 1) : glm::vec4(1, 0, 0, 1), 0.0f);
  const int now = sees ? 1 : 0;
  // Text and log change only when the answer does. seen_ starts at -1, which matches neither
  // result, so the first check always reports.
  if (now == seen_) return;
  seen_ = now;
  const std::string line = sees ? "The clown sees the box" : "A wall hides the box";
  if (status) status->SetText(line);
  engine().log().Info(line);
}

void TriggerReporter::Reflect(engine::Reflector& r) {
  r.Field("status", status);
}

// The text holds just the latest event, not who is still inside; the log line is written even
// without a text.
void TriggerReporter::OnTriggerEnter(engine::Collider& other) {
  const std::string line = other.gameObject().name() + " entered " + gameObject().name();
  if (status) status->SetText(line);
  engine().log().Info(line);
}

void TriggerReporter::OnTriggerExit(engine::Collider& other) {
  const std::string line = other.gameObject().name() + " left " + gameObject().name();
  if (status) status->SetText(line);
  engine().log().Info(line);
}

void SwingingDoor::Reflect(engine::Reflector& r) {
  r.Field("openAngle", openAngle);
  r.Field("seconds", seconds);
}

// The end angle is relative to the pose found at start: a door at y 90 with openAngle 95 swings
// between 90 and 185.
void SwingingDoor::Start() {
  glm::vec3 open = transform().localEulerAngles();
  open.y += openAngle;
  engine::Tween::RotateLocal(gameObject(), open, seconds)
      .Ease(engine::Ease::InOutSine)
      .Loop(engine::LoopMode::PingPong);
}

void Pacer::Reflect(engine::Reflector& r) {
  r.Field("to", to);
  r.Field("seconds", seconds);
}

// The other end of the path is wherever the object stands when this runs.
void Pacer::Start() {
  engine::Tween::Move(gameObject(), to, seconds)
      .Ease(engine::Ease::InOutSine)
      .Loop(engine::LoopMode::PingPong);
}

void RegisterRoomActorComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<PatrolWalker>("PatrolWalker");
  r.Register<SightProbe>("SightProbe");
  r.Register<TriggerReporter>("TriggerReporter");
  r.Register<SwingingDoor>("SwingingDoor");
  r.Register<Pacer>("Pacer");
}

}  // namespace app
