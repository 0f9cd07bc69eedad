#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene/Event.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class Transition { None, ColorTint };

template <>
struct EnumTraits<Transition> {
  static constexpr const char* name = "Transition";
  static constexpr EnumValue values[] = {{"None", 0}, {"ColorTint", 1}};
};

/// A pressable UI element. It clicks (runs onClick: scene bindings, then run-time listeners)
/// when a press that began on it is released over it, if it is interactable then: enabled, on
/// an active object, `interactable`, and no CanvasGroup above it has interactable off. Clicks
/// come from pointer routing, so they work at time scale 0. With the colour-tint transition the
/// target graphic (the graphic on the button's object when unset) is tinted by state each
/// layout: disabled, pressed (held and over it), highlighted (the mouse over it), normal.
class Button final : public Behaviour {
 public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Ref<Graphic> targetGraphic;
  glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  Event onClick;

  bool IsInteractable() const;
  /// Held by a pointer that is over it now.
  bool isPressed() const { return presses_ > 0 && over_; }

  /// Applies the tint of the current state to the target graphic (`ownGraphic`, the graphic on
  /// the button's object, when targetGraphic is unset); run by the layout pass, which knows
  /// whether the canvas groups above allow interaction.
  void UpdateVisual(bool groupsAllow, Graphic* ownGraphic);

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  friend class PointerRouter;
  int presses_ = 0;
  bool over_ = false;
  bool hovered_ = false;  // the mouse is over it (no button held)
};

}  // namespace engine
