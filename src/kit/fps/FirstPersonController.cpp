/*
 * Moves a first-person body from virtual input: crouch and jump first, then walking and gravity in
 * a single controller move, then footsteps from the distance covered. Crouching comes first
 * because it sets the capsule and walking speed for that move. Start records the standing height,
 * centre and eye level, and crouched values are derived from these, so repeated crouching does not
 * drift. crouchWanted_ is the aim, crouch_ the progress from 0 (standing) to 1 (crouched), and
 * appliedCrouch_ the progress last written to the capsule and camera.
 */
#include "kit/fps/FirstPersonController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "kit/fps/FirstPersonLook.h"
#include "kit/touch/VirtualInput.h"

namespace kit::fps {

namespace {
constexpr std::array<const char*, 3> kFootsteps = {"Footstep1", "Footstep2", "Footstep3"};
/// Trigger volumes a headroom ray may pass through before it gives up.
constexpr int kMaxTriggersPassed = 8;
}  // namespace

engine::CharacterController* FirstPersonController::characterController() const {
  return GetComponent<engine::CharacterController>();
}

bool FirstPersonController::isGrounded() const {
  const engine::CharacterController* cc = characterController();
  return cc && cc->isGrounded();
}

// Prefers the look component's camera, then a child camera. With neither it returns null, and
// crouching changes only the capsule.
engine::Transform* FirstPersonController::ViewTransform() const {
  engine::Camera* cam = nullptr;
  if (const auto* look = GetComponent<FirstPersonLook>()) cam = look->ViewCamera();
  if (!cam) cam = FirstPersonLook::FindChildCamera(gameObject());
  return cam ? &cam->transform() : nullptr;
}

void FirstPersonController::Start() {
  touch::VirtualInput::Of(engine());
  if (engine::CharacterController* cc = characterController()) {
    standHeight_ = cc->height;
    standCenterY_ = cc->center.y;
  } else {
    engine().log().Warning(gameObject().path() +
                           ": FirstPersonController needs a CharacterController on the same "
                           "object to move; add one");
  }
  if (engine::Transform* view = ViewTransform()) standEye_ = view->localPosition().y;
  // Half a stride is credited at the start, so the first step sounds early.
  sinceStep_ = footstepDistance * 0.5f;
}

void FirstPersonController::SetCrouching(bool crouch) {
  // Only standing up can be refused; going down needs no room.
  if (!crouch && crouchWanted_ && !HasHeadroom()) return;
  crouchWanted_ = crouch;
}

bool FirstPersonController::HasHeadroom() const {
  const engine::CharacterController* cc = characterController();
  if (!cc || !cc->isActiveAndEnabled()) return true;
  const float radius = std::max(cc->radius, 1e-3f);
  const float height = std::max(cc->height, 2.0f * radius);
  // The capsule's lowest point: a centre 0.9 up and a height of 1.8 put it at the object's origin.
  const glm::vec3 feet = transform().position() + cc->center - glm::vec3(0, height * 0.5f, 0);
  // Rays straight up from inside the bottom of the capsule (so the capsule itself is not met)
  // to the top of the standing capsule: through its axis and eight points near its rim.
  const float reach = std::max(standHeight_, 2.0f * radius) - radius;
  auto& physics = engine::Physics::Of(engine());
  const glm::vec3 up(0, 1, 0);
  for (int i = -1; i < 8; ++i) {
    // With radius 0.3 and standing height 1.8, each ray starts 0.3 above the feet and reaches 1.5,
    // ending at 1.8.
    glm::vec3 origin = feet + up * radius;
    if (i >= 0) {
      const float a = glm::radians(45.0f * static_cast<float>(i));
      // Kept at 0.85 of the radius, so a wall the body is touching is not taken for a ceiling.
      origin += glm::vec3(std::sin(a), 0, std::cos(a)) * (radius * 0.85f);
    }
    float left = reach;
    // A ray that has used up its passes on triggers counts as clear.
    for (int pass = 0; pass <= kMaxTriggersPassed && left > 0.0f; ++pass) {
      engine::RaycastHit hit;
      if (!physics.Raycast({origin, up}, left, &hit)) break;
      if (!hit.collider || !hit.collider->isTrigger) return false;
      // A trigger volume does not block: go on from just inside it (a ray starting inside a
      // volume does not meet it).
      const float step = hit.distance + 1e-3f;
      origin += up * step;
      // Shortened by the same step, so the ray's end stays at standing height.
      left -= step;
    }
  }
  return true;
}

void FirstPersonController::ApplyCrouch(engine::CharacterController& cc) {
  if (crouch_ == appliedCrouch_) return;
  appliedCrouch_ = crouch_;
  // Standing 1.8, crouched 1.0 and halfway down: the height is 1.4 and the drop 0.4, so the centre
  // sinks 0.2 and the eyes 0.4.
  const float height = standHeight_ + (crouchHeight - standHeight_) * crouch_;
  const float drop = standHeight_ - height;
  cc.height = height;
  cc.center.y = standCenterY_ - drop * 0.5f;  // the feet stay where they are
  if (engine::Transform* view = ViewTransform()) {
    glm::vec3 p = view->localPosition();
    p.y = standEye_ - drop;
    view->SetLocalPosition(p);
  }
}

void FirstPersonController::Footsteps(float moved) {
  if (moved <= 0.0f || footstepDistance <= 0.0f) return;
  sinceStep_ += moved;
  if (sinceStep_ < footstepDistance) return;
  // Keeps the remainder, so a move spanning several strides plays one step: with a stride of 2, a
  // sum of 5 leaves 1.
  sinceStep_ = std::fmod(sinceStep_, footstepDistance);
  auto* source = GetComponent<engine::AudioSource>();
  if (!source || !source->isActiveAndEnabled()) return;
  int pick = engine().random().Range(0, static_cast<int>(kFootsteps.size()));
  // Moves on to the next clip when the draw repeats the last one, wrapping from 2 to 0.
  if (pick == lastFootstep_) pick = (pick + 1) % static_cast<int>(kFootsteps.size());
  lastFootstep_ = pick;
  const std::string name = kFootsteps[static_cast<size_t>(pick)];
  auto clip = engine().assets().Find<engine::AudioClip>(name);
  if (!clip) {
    // Logged once, since the lookup would fail again at every stride.
    if (!footstepClipMissingLogged_) {
      footstepClipMissingLogged_ = true;
      engine().log().Warning(gameObject().path() + ": no sound named '" + name +
                             "' for footsteps (is the sound bank registered?)");
    }
    return;
  }
  source->clip = {name, std::move(clip)};
  // Uses the wanted state, so steps soften as soon as a crouch begins.
  source->volume = footstepVolume * (crouchWanted_ ? 0.5f : 1.0f);
  source->Play();
}

void FirstPersonController::Update() {
  engine::CharacterController* cc = characterController();
  if (!cc || !cc->isActiveAndEnabled()) return;
  const float dt = engine().time().deltaTime();
  // No time has passed, so crouch and jump presses in such a frame are not handled either.
  if (dt <= 0.0f) return;
  if (playerFrozen) {
    // Cleared so that a body released in mid-air starts falling from rest.
    fallSpeed_ = 0.0f;
    return;
  }
  const auto& vi = touch::VirtualInput::Of(engine());

  // Crouch: toggled by each press; rising stops and sinks back when the head meets something.
  if (vi.GetButtonDown(touch::VirtualInput::kCrouch)) ToggleCrouch();
  const bool jumpPressed = vi.GetButtonDown(touch::VirtualInput::kJump);
  const float g = engine::Physics::Of(engine()).gravity.y;
  // While crouched, the jump button only tries to stand up; this press gives no leap even if there
  // is no headroom.
  if (jumpPressed && crouchWanted_) {
    SetCrouching(false);
  } else if (jumpPressed && cc->isGrounded()) {
    // The launch speed whose rise peaks at jumpHeight: gravity of 9.81 and a height of 1 give
    // about 4.43 units a second.
    fallSpeed_ = std::sqrt(2.0f * std::abs(g) * std::max(jumpHeight, 0.0f));
  }
  const float target = crouchWanted_ ? 1.0f : 0.0f;
  if (crouch_ != target) {
    // Checked in each frame of the rise. An obstacle turns the aim back to crouching, so standing
    // needs a new press.
    if (target < crouch_ && !HasHeadroom()) crouchWanted_ = true;
    // With crouchSeconds 0.25 and a frame of 0.05 s, progress changes by 0.2, so a full change
    // takes five frames. Zero or less finishes in one. The limits below land exactly on the goal,
    // which ends the inequality test above.
    const float rate = crouchSeconds > 0.0f ? dt / crouchSeconds : 1.0f;
    const float goal = crouchWanted_ ? 1.0f : 0.0f;
    crouch_ = goal > crouch_ ? std::min(goal, crouch_ + rate) : std::max(goal, crouch_ - rate);
    ApplyCrouch(*cc);
  }

  // Walking relative to the body's facing, flattened onto the ground.
  glm::vec2 in(vi.GetAxis(touch::VirtualInput::kHorizontal),
               vi.GetAxis(touch::VirtualInput::kVertical));
  // Stops diagonals from being faster, while a partly pushed stick keeps its slower speed.
  if (glm::length(in) > 1.0f) in = glm::normalize(in);
  glm::vec3 forward = transform().forward();
  forward.y = 0.0f;
  // Looking straight up or down leaves no horizontal part to normalize, so the heading is rebuilt
  // from the right axis.
  if (glm::length(forward) < 1e-4f) forward = glm::cross(transform().right(), glm::vec3(0, 1, 0));
  forward = glm::normalize(forward);
  // A quarter turn of forward: (0, 0, 1) gives (1, 0, 0).
  const glm::vec3 right(forward.z, 0.0f, -forward.x);
  const float walkSpeed = speed + (crouchSpeed - speed) * crouch_;
  const glm::vec3 walk = (right * in.x + forward * in.y) * walkSpeed;

  // Gravity: held at rest on the ground, accelerating while in the air.
  if (cc->isGrounded() && fallSpeed_ < 0.0f) fallSpeed_ = 0.0f;
  // Only negative speed was reset above, so a jump set this frame survives while the body is still
  // grounded.
  fallSpeed_ += g * dt;
  const glm::vec3 before = transform().position();
  const engine::CollisionFlags flags =
      cc->Move(glm::vec3(walk.x * dt, fallSpeed_ * dt, walk.z * dt));
  // Ends the rise on hitting a ceiling; otherwise the body would hang there until gravity used up
  // the speed.
  if (engine::HasFlag(flags, engine::CollisionFlags::Above) && fallSpeed_ > 0.0f) fallSpeed_ = 0.0f;

  const glm::vec3 after = transform().position();
  // Measured from real positions, so pushing against a wall makes no footsteps; height changes are
  // left out.
  const float moved = glm::length(glm::vec2(after.x - before.x, after.z - before.z));
  if (cc->isGrounded()) {
    walked_ += moved;
    Footsteps(moved);
  }
}

void FirstPersonController::Reflect(engine::Reflector& r) {
  r.Field("speed", speed);
  r.Field("crouchSpeed", crouchSpeed);
  r.Field("jumpHeight", jumpHeight);
  r.Field("crouchHeight", crouchHeight);
  r.Field("crouchSeconds", crouchSeconds);
  r.Field("footstepDistance", footstepDistance);
  r.Field("footstepVolume", footstepVolume);
  r.Field("playerFrozen", playerFrozen);
  r.Operation("ToggleCrouch", this, &FirstPersonController::ToggleCrouch);
}

}  // namespace kit::fps
