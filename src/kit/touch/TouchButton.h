#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace kit::touch {

/// An on-screen button that holds a virtual button ("Interact", "Jump", "Crouch") while a finger
/// or the mouse presses it. Put it on a UI object whose Image takes presses (raycastTarget on);
/// its label should not take presses (raycastTarget off), so a press on the label reaches it.
///
/// The button follows only the pointer that pressed it: it is held from OnPointerDown to that
/// pointer's OnPointerUp, even when the finger slides off it, and other fingers landing on it
/// meanwhile change nothing. While held it shows its pressed look: the graphic on its object is
/// tinted by `pressedColor` and the object is scaled by `pressedScale`. Hidden while held (object
/// deactivated, component disabled or destroyed) it releases its virtual button, which reads up
/// in the next frame, and drops the pressed look; shown again under a finger still down, it stays
/// released until a new press. Do not put an engine::Button on the same object: its colour
/// transition would overwrite the pressed tint.
class TouchButton final : public engine::Behaviour {
 public:
  /// The virtual button held, read from VirtualInput by this name.
  std::string buttonName = "Interact";
  /// Multiplied into the graphic's colour while held.
  glm::vec4 pressedColor{0.75f, 0.75f, 0.75f, 1.0f};
  /// Multiplied into the object's scale while held.
  float pressedScale = 0.92f;

  /// Held by a pointer now.
  bool isHeld() const { return held_; }

  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  void OnDisable() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Release();

  int source_ = 0;  // VirtualInput source id, taken at the first press
  bool held_ = false;
  int finger_ = 0;
  std::string heldName_;  // the name pressed, in case buttonName changes while held
  glm::vec3 restScale_{1.0f};
};

}  // namespace kit::touch
