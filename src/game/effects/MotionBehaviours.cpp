/*
 * Moves objects in two ways. The spins and the bob hand an endless tween to the engine once, in
 * Start or OnEnable, and need no further code per frame; the texture scroll and the billboard are
 * recomputed in every Update, from game time and from the camera's rotation.
 */
#include "game/effects/MotionBehaviours.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"

namespace game {

namespace {

/// The spins' far target: about 416 turns, so one loop lasts 150000 / speed seconds.
constexpr float kFarAngle = 150000.0f;

}  // namespace

void LoopRotate::Reflect(engine::Reflector& r) {
  r.Field("movement", movement);
  r.Field("speed", speed);
}

void LoopRotate::StartRotation() {
  const int m = static_cast<int>(movement);
  // A value outside the enumeration, which a cast integer could hold, starts no spin.
  if (m < 0 || m > 5) return;
  // The values repeat x, y, z in two groups of three, the first turning negative and the second
  // positive. yRotateOpposite is 4, so 4 % 3 = 1 selects y and the target is +150000.
  const auto axis = static_cast<engine::Axis>(m % 3);
  const float target = m < 3 ? -kFarAngle : kFarAngle;
  engine::Tween::RotateAxis(gameObject(), axis, target, 0.0f)
      .Speed(speed)
      .Ease(engine::Ease::Linear)
      .Loop(engine::LoopMode::Loop);
}

void ObjectRotation::Reflect(engine::Reflector& r) {
  r.Field("speed", speed);
}

void ObjectRotation::StartRotation() {
  // The quaternion's y component (−1…1), as the target's start: a steady spin down the y angles.
  const float target = transform().localRotation().y - kFarAngle;
  engine::Tween::RotateAxis(gameObject(), engine::Axis::Y, target, 0.0f)
      .Speed(speed)
      .Ease(engine::Ease::Linear)
      .Loop(engine::LoopMode::Loop);
}

void Rotation::Start() {
  transform().Rotate({0.0f, 0.0f, 5.0f}, engine::Space::Self);
  engine::Tween::RotateAxis(gameObject(), engine::Axis::Y, -1080.0f, 0.8f, engine::Space::World)
      .Ease(engine::Ease::Linear)
      .Loop(engine::LoopMode::Loop);
}

void ArrowEffect::OnEnable() {
  // The target is relative to the height at this moment, so enabling the component in the middle
  // of a bob shifts its range.
  engine::Tween::MoveLocalAxis(gameObject(), engine::Axis::Y, transform().localPosition().y + 0.4f,
                               2.0f)
      .Ease(engine::Ease::Linear)
      .Loop(engine::LoopMode::PingPong);
}

void RepeatTexture::Reflect(engine::Reflector& r) {
  r.Field("movement", movement);
  r.Field("scrollSpeed", scrollSpeed);
}

void RepeatTexture::Start() {
  _renderer = gameObject().GetComponent<engine::Renderer>();
}

void RepeatTexture::Update() {
  // Computed from total time rather than summed up, so the scroll does not drift with the frame
  // rate.
  offset = static_cast<float>(engine().time().time()) * scrollSpeed;
  engine::Renderer* renderer = _renderer.get();
  if (!renderer) return;
  glm::vec2 pair;
  switch (movement) {
    case repeatType::xRepeat: pair = {offset, 0.0f}; break;
    case repeatType::yRepeat: pair = {0.0f, offset}; break;
    case repeatType::Both: pair = {offset, offset}; break;
    default: return;
  }
  // material() is this object's own instance, so other objects with the same source material do
  // not scroll along.
  if (engine::Material* material = renderer->material()) {
    material->SetTextureOffset("_MainTex", pair);
  }
}

void BillboardBar::Reflect(engine::Reflector& r) {
  r.Field("m_Camera", m_Camera);
}

void BillboardBar::Update() {
  engine::Camera* camera = m_Camera.get();
  if (!camera || !camera->gameObject().activeInHierarchy()) {
    // The camera can be missing or switched off at any frame, so the check is repeated in every
    // Update instead of once in Start.
    m_Camera = engine::Camera::main();
    if (auto* canvas = gameObject().GetComponent<engine::Canvas>()) canvas->worldCamera = m_Camera;
    return;
  }
  const glm::quat& turn = camera->transform().rotation();
  // The target is one unit along the camera's forward direction from the bar itself, not the
  // camera's position, so bars at the screen's edges stay parallel to the view. Passing the
  // camera's up vector makes the bar follow its roll too.
  transform().LookAt(transform().position() + turn * glm::vec3(0, 0, 1), turn * glm::vec3(0, 1, 0));
}

}  // namespace game
