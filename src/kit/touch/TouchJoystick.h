#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace kit::touch {

/// The floating movement stick. Put it on the zone: a UI object whose Image takes presses
/// (usually invisible, bottom left of the screen), with the stick's `base` image under it and
/// the `knob` image under the base; neither takes presses of its own (raycastTarget off), so a
/// press on them reaches the zone.
///
/// A press anywhere in the zone moves the base's centre under the finger. Dragging moves the knob
/// with the finger, up to `radius` canvas units from the base's centre; the offset over the
/// radius feeds "Horizontal" (right +) and "Vertical" (up +). The dead zone is round: below
/// `deadZone` (a fraction of the radius) both read 0, and past it the value grows from 0 at the
/// edge to 1 at the radius, so it never jumps. When the pointer lifts the knob and the base go
/// back to their rest places and both axes read 0. The stick follows only the pointer that
/// pressed it. Hidden while held (object deactivated, component disabled or destroyed) it lets
/// go the same way. Without a base the offset is measured from the press point in the zone.
class TouchJoystick final : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> base;
  engine::Ref<engine::RectTransform> knob;
  /// How far the knob travels from the base's centre, in canvas units; full deflection there.
  float radius = 70.0f;
  /// Fraction of the radius (0..1) inside which both axes read 0.
  float deadZone = 0.1f;

  /// The stick's value now: Horizontal, Vertical (-1..1, zero when not held).
  const glm::vec2& value() const { return value_; }
  bool isHeld() const { return held_; }

  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnPointerDrag(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  void OnDisable() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::RectTransform* Frame() const;
  void Move(const glm::vec2& screen);
  void Release();

  int source_ = 0;
  bool held_ = false;
  int finger_ = 0;
  glm::vec2 origin_{0.0f};  // the stick's centre in the frame's own space
  glm::vec2 value_{0.0f};
  glm::vec2 baseRestAnchored_{0.0f}, baseRestLocal_{0.0f};
  glm::vec2 knobRestAnchored_{0.0f}, knobRestLocal_{0.0f};
};

}  // namespace kit::touch
