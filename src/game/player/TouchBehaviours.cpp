/*
 * Turns a displayed model under a sliding finger, and points another object toward the pointer.
 * The pointer events only set a flag and stop or schedule the model's own spin; Update does the
 * turning from the polled mouse axes. theSpeed links the phases: the finger's speed in a drag, the
 * smoothed speed at release, then a decaying fling.
 */
#include "game/player/TouchBehaviours.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Tween.h"
#include "game/effects/MotionBehaviours.h"

namespace game {

namespace {

/// Seconds after a release before the model spins by itself again.
constexpr float kRestartDelay = 10.0f;
/// How fast the drag's smoothed speed follows the finger (per second).
constexpr float kAverageRate = 5.0f;

}  // namespace

void TouchControl::Reflect(engine::Reflector& r) {
  r.Operation("EnableScript", this, &TouchControl::EnableScript);
}

void TouchControl::OnPointerDown(const engine::PointerEvent&) {
  if (auto* spin = gameObject().GetComponent<ObjectRotation>()) spin->SetEnabled(false);
  engine::Tween::Pause(gameObject());
  // Drops a restart still pending from an earlier release, which would otherwise set the model
  // spinning under the finger.
  CancelInvoke();
}

void TouchControl::OnPointerDrag(const engine::PointerEvent&) {
  isDragging = true;
}

void TouchControl::OnPointerUp(const engine::PointerEvent&) {
  Invoke("EnableScript", kRestartDelay);
}

void TouchControl::EnableScript() {
  if (auto* spin = gameObject().GetComponent<ObjectRotation>()) spin->SetEnabled(true);
  engine::Tween::Resume(gameObject());
}

void TouchControl::Update() {
  const engine::Input& input = engine().input();
  const float dt = engine().time().deltaTime();
  const bool held = input.GetMouseButton(0);
  if (held && isDragging) {
    theSpeed = {-input.GetAxis("Mouse X"), input.GetAxis("Mouse Y"), 0.0f};
    // At 60 frames a second this closes about 8% of the gap per frame; the clamp prevents
    // overshoot when a frame exceeds 0.2 s.
    avgSpeed += (theSpeed - avgSpeed) * std::clamp(dt * kAverageRate, 0.0f, 1.0f);
  } else {
    if (!held && isDragging) {
      isDragging = false;
      // The fling takes the average because the last single sample may be near zero.
      theSpeed = avgSpeed;
    }
    // The clamp makes a very long frame stop the spin instead of reversing it.
    theSpeed *= 1.0f - std::clamp(dt * lerpSpeed, 0.0f, 1.0f);
  }
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const float a = theSpeed.x * rotationSpeed;
  transform().Rotate(camera->transform().up() * a, engine::Space::World);
}

void MouseLookAt::Update() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const engine::Ray ray = camera->ScreenPointToRay(engine().input().mousePosition());
  const float d = glm::distance(transform().position(), camera->transform().position());
  transform().LookAt(ray.GetPoint(0.5f * d));
}

}  // namespace game
