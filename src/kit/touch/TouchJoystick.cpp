/*
 * Turns one finger's drag into the two movement axes. OnPointerDown stores the rest places and
 * fixes the centre, Move measures each finger position against that centre and feeds VirtualInput,
 * and Release puts everything back after a lift or a disable. Positions are measured in the space
 * of the rect that Frame picks, so origin_ can be subtracted from them directly.
 */
#include "kit/touch/TouchJoystick.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiModule.h"
#include "kit/touch/VirtualInput.h"

namespace kit::touch {

namespace {

glm::vec2 LocalXY(const engine::Transform& t) {
  return {t.localPosition().x, t.localPosition().y};
}

void SetLocalXY(engine::Transform& t, const glm::vec2& xy) {
  t.SetLocalPosition({xy.x, xy.y, t.localPosition().z});
}

// The rect holds a corner and a size: (0, 0, 100, 80) has its centre at (50, 40).
glm::vec2 RectCentre(const engine::RectTransform& rt) {
  const glm::vec4& r = rt.rect();
  return {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
}

}  // namespace

engine::RectTransform* TouchJoystick::Frame() const {
  if (engine::RectTransform* b = base.get()) return b;
  return GetComponent<engine::RectTransform>();
}

void TouchJoystick::OnPointerDown(const engine::PointerEvent& e) {
  if (held_) return;  // another finger already steers it
  engine::RectTransform* frame = Frame();
  if (!frame) return;
  engine::UiModule& ui = engine().Singleton<engine::UiModule>();
  VirtualInput& in = VirtualInput::Of(engine());
  if (source_ == 0) source_ = in.NewSource();

  if (engine::RectTransform* b = base.get()) {
    // The rest place must be stored before the base moves, since Release writes it back.
    baseRestAnchored_ = b->anchoredPosition;
    baseRestLocal_ = LocalXY(b->transform());
    engine::Transform* parent = b->transform().parent();
    auto* parentRect =
        parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    glm::vec2 at;
    if (parentRect && ui.ScreenToLocal(*parentRect, e.position, &at)) {
      // The local position places the base's origin, not its centre. With the finger at x 200 and
      // the centre 50 from the origin, the base goes to 150 and its centre lands at 200.
      SetLocalXY(b->transform(), at - RectCentre(*b));
    }
    // Measured in the base's own space, so it holds wherever the base was moved, or if it could
    // not be moved.
    origin_ = RectCentre(*b);
  } else if (!ui.ScreenToLocal(*frame, e.position, &origin_)) {
    // Leaves before held_ is set, so a failed press has nothing to undo.
    return;
  }
  if (engine::RectTransform* k = knob.get()) {
    knobRestAnchored_ = k->anchoredPosition;
    knobRestLocal_ = LocalXY(k->transform());
  }
  held_ = true;
  finger_ = e.fingerId;
  Move(e.position);
}

void TouchJoystick::OnPointerDrag(const engine::PointerEvent& e) {
  if (held_ && e.fingerId == finger_) Move(e.position);
}

void TouchJoystick::OnPointerUp(const engine::PointerEvent& e) {
  if (held_ && e.fingerId == finger_) Release();
}

void TouchJoystick::OnDisable() {
  Release();
}

void TouchJoystick::Move(const glm::vec2& screen) {
  engine::RectTransform* frame = Frame();
  glm::vec2 at;
  // When the point cannot be converted, the knob and axes keep their last values.
  if (!frame || !engine().Singleton<engine::UiModule>().ScreenToLocal(*frame, screen, &at)) return;
  glm::vec2 offset = at - origin_;
  // Keeps a zero or negative radius from causing a division by zero.
  const float r = std::max(radius, 1e-3f);
  const float length = glm::length(offset);
  // Shortens the offset but keeps its direction: (140, 0) with radius 70 becomes (70, 0).
  if (length > r) offset *= r / length;
  if (engine::RectTransform* k = knob.get()) SetLocalXY(k->transform(), knobRestLocal_ + offset);

  const float magnitude = std::min(length / r, 1.0f);
  // Capped below 1 so that the divisor 1 - dz cannot reach zero.
  const float dz = std::clamp(deadZone, 0.0f, 0.99f);
  // The first factor is the unit direction, the second the rescaled strength. With radius 70 and
  // dead zone 0.1, a drag of 38.5 has magnitude 0.55 and gives (0.55 - 0.1) / 0.9 = 0.5. Testing
  // with <= also catches a zero offset, which has no direction to divide out.
  value_ = magnitude <= dz ? glm::vec2(0.0f)
                           : offset / (magnitude * r) * ((magnitude - dz) / (1.0f - dz));
  VirtualInput& in = VirtualInput::Of(engine());
  in.SetAxis(VirtualInput::kHorizontal, source_, value_.x);
  in.SetAxis(VirtualInput::kVertical, source_, value_.y);
}

void TouchJoystick::Release() {
  // Without a press the stored rest places may still be zeros, and restoring them would move the
  // base and knob.
  if (!held_) return;
  held_ = false;
  value_ = glm::vec2(0.0f);
  // Drops both axes together; source_ keeps its id for the next press.
  VirtualInput::Of(engine()).ReleaseSource(source_);
  // Both the Transform and anchoredPosition are put back, so the next layout keeps the rest
  // place whichever it looks at.
  if (engine::RectTransform* b = base.get()) {
    b->anchoredPosition = baseRestAnchored_;
    SetLocalXY(b->transform(), baseRestLocal_);
  }
  if (engine::RectTransform* k = knob.get()) {
    k->anchoredPosition = knobRestAnchored_;
    SetLocalXY(k->transform(), knobRestLocal_);
  }
}

void TouchJoystick::Reflect(engine::Reflector& r) {
  r.Field("base", base);
  r.Field("knob", knob);
  r.Field("radius", radius);
  r.Field("deadZone", deadZone);
}

}  // namespace kit::touch
