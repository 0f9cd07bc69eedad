#include "kit/fps/FirstPersonLook.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "kit/fps/KitHooks.h"
#include "kit/touch/VirtualInput.h"

namespace kit::fps {

namespace {

/// Two rotations the same up to rounding (q and -q are the same rotation).
bool SameRotation(const glm::quat& a, const glm::quat& b) {
  // The dot product is the cosine of half the angle between them, so rotations within about 0.16
  // degrees count as the same. An all-zero quaternion gives 0 and matches no rotation.
  return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

/// Keeps an angle in (-180, 180] degrees.
float WrapDegrees(float a) {
  // fmod keeps the sign, so both ends need correcting: 190 becomes -170, -190 becomes 170 and -180
  // becomes 180.
  a = std::fmod(a, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

/// Heading of a rotation about world up, degrees (0 faces +z, positive toward +x).
float YawOf(const glm::quat& q) {
  glm::vec3 f = q * glm::vec3(0, 0, 1);
  // Facing straight up or down: the heading is where the object's top points away from.
  if (f.x * f.x + f.z * f.z < 1e-8f) f = q * glm::vec3(0, -f.y, 0);
  return glm::degrees(std::atan2(f.x, f.z));
}

/// Pitch of a local rotation, degrees (positive looks down).
float PitchOf(const glm::quat& q) {
  const glm::vec3 f = q * glm::vec3(0, 0, 1);
  // Rounding can push the value just past 1, where asin would return NaN.
  return glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
}

}  // namespace

engine::Camera* FirstPersonLook::FindChildCamera(const engine::GameObject& player) {
  // Direct children come first, so a camera right under the player wins over one nested deeper in
  // an earlier child.
  for (engine::Transform* child : player.transform().children()) {
    if (auto* cam = child->gameObject().GetComponent<engine::Camera>()) return cam;
  }
  for (engine::Transform* child : player.transform().children()) {
    if (auto* cam = child->gameObject().GetComponentInChildren<engine::Camera>(true)) return cam;
  }
  return nullptr;
}

engine::Camera* FirstPersonLook::ViewCamera() const {
  if (engine::Camera* cam = playerCamera.get()) return cam;
  return FindChildCamera(gameObject());
}

void FirstPersonLook::Adopt() {
  const glm::quat body = transform().rotation();
  if (!SameRotation(body, writtenBody_)) {
    yaw_ = YawOf(body);
    // Zero matches nothing, so the yaw keeps being read from the body until the next Write.
    writtenBody_ = glm::quat(0, 0, 0, 0);
  }
  engine::Camera* cam = ViewCamera();
  if (!cam) return;
  const glm::quat view = cam->transform().localRotation();
  if (!SameRotation(view, writtenCamera_)) {
    // Taken over unclamped: a pitch outside the limits stays until the next SetLookAngles.
    pitch_ = PitchOf(view);
    writtenCamera_ = glm::quat(0, 0, 0, 0);
  }
}

void FirstPersonLook::Write() {
  const glm::quat body = glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0));
  transform().SetRotation(body);
  // Read back from the transform, so a change it makes while storing the value is not mistaken for
  // someone else's rotation.
  writtenBody_ = transform().rotation();
  if (engine::Camera* cam = ViewCamera()) {
    cam->transform().SetLocalRotation(glm::angleAxis(glm::radians(pitch_), glm::vec3(1, 0, 0)));
    writtenCamera_ = cam->transform().localRotation();
  }
}

void FirstPersonLook::SetLookAngles(float yawDegrees, float pitchDegrees) {
  yaw_ = WrapDegrees(yawDegrees);
  // std::clamp requires minPitch to be no greater than maxPitch.
  pitch_ = std::clamp(pitchDegrees, minPitch, maxPitch);
  Write();
}

void FirstPersonLook::SetYaw(float yawDegrees) {
  // Picks up the camera's present pitch first; otherwise an old pitch_ would overwrite a rotation
  // set by code.
  Adopt();
  SetLookAngles(yawDegrees, pitch_);
}

void FirstPersonLook::LookAt(const glm::vec3& worldPoint) {
  engine::Camera* cam = ViewCamera();
  const glm::vec3 eye = cam ? cam->transform().position() : transform().position();
  glm::vec3 d = worldPoint - eye;
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  // A point at the eye gives no direction, so the view stays as it is.
  if (flat < 1e-5f && std::abs(d.y) < 1e-5f) return;
  // A point straight above or below has no heading, so the yaw is kept. One metre ahead and one
  // metre down gives a pitch of 45.
  float yawDeg = flat > 1e-5f ? glm::degrees(std::atan2(d.x, d.z)) : yaw_;
  SetLookAngles(yawDeg, glm::degrees(std::atan2(-d.y, flat)));
  // A camera off the body's axis moves as the body turns: aim once more from where it is now.
  if (cam) {
    d = worldPoint - cam->transform().position();
    const float flat2 = std::sqrt(d.x * d.x + d.z * d.z);
    if (flat2 > 1e-5f) yawDeg = glm::degrees(std::atan2(d.x, d.z));
    SetLookAngles(yawDeg, glm::degrees(std::atan2(-d.y, flat2)));
  }
}

void FirstPersonLook::Start() {
  touch::VirtualInput::Of(engine());
  const KitHooks& hooks = KitHooks::Of(engine());
  onScreen_ = hooks.useOnScreenInput ? hooks.useOnScreenInput() : false;
  sourceChosen_ = true;
  ApplyCursor(true);
}

void FirstPersonLook::OnEnable() {
  // Before Start the input source is unknown and onScreen_ is still false, so applying the cursor
  // here would lock it even for on-screen input.
  if (sourceChosen_) ApplyCursor(true);
}

void FirstPersonLook::OnDisable() {
  ApplyCursor(false);
}

void FirstPersonLook::ApplyCursor(bool lookActive) {
  engine::Input& in = engine().input();
  if (lookActive && !onScreen_) {
    in.SetCursorLockState(engine::CursorLockMode::Locked);
    in.SetCursorVisible(false);
    cursorLocked_ = true;
  } else if (lookActive && onScreen_) {
    in.SetCursorLockState(engine::CursorLockMode::None);
    in.SetCursorVisible(true);
  } else if (cursorLocked_) {
    // Released only when this look locked it, so a menu that took the cursor keeps it.
    in.SetCursorLockState(engine::CursorLockMode::None);
    in.SetCursorVisible(true);
    cursorLocked_ = false;
  }
}

void FirstPersonLook::Update() {
  if (!lookEnabled) return;
  Adopt();
  if (engine().time().timeScale() <= 0.0f) return;
  const auto& vi = touch::VirtualInput::Of(engine());
  float dx = vi.GetAxis(touch::VirtualInput::kCameraX);
  float dy = vi.GetAxis(touch::VirtualInput::kCameraY);
  if (!onScreen_) {
    dx += engine().input().GetAxis("Mouse X");
    dy += engine().input().GetAxis("Mouse Y");
  }
  if (dx == 0.0f && dy == 0.0f) return;
  const KitHooks& hooks = KitHooks::Of(engine());
  const float up = hooks.invertLook && hooks.invertLook() ? -1.0f : 1.0f;  // read live
  SetLookAngles(yaw_ + dx * TurnPerUnit(sensitivityX),
                pitch_ - up * dy * TurnPerUnit(sensitivityY));
}

float FirstPersonLook::TurnPerUnit(float sensitivity) const {
  // The curve keeps the sign, so a negative sensitivity still turns the other way.
  const float curved =
      sensitivityCurve == 1.0f
          ? sensitivity
          : std::copysign(std::pow(std::abs(sensitivity), sensitivityCurve), sensitivity);
  return kDegreesPerUnit * turnScale * curved;
}

void FirstPersonLook::Reflect(engine::Reflector& r) {
  r.Field("playerCamera", playerCamera);
  r.Field("sensitivityX", sensitivityX);
  r.Field("sensitivityY", sensitivityY);
  r.Field("turnScale", turnScale);
  r.Field("sensitivityCurve", sensitivityCurve);
  r.Field("minPitch", minPitch);
  r.Field("maxPitch", maxPitch);
  r.Field("lookEnabled", lookEnabled);
}

}  // namespace kit::fps
