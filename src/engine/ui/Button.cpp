/*
 * Counts presses and turns a release over the button into a click. The pointer hooks keep presses_
 * and over_, from which isPressed() and UpdateVisual pick the tint; the pointer router sets
 * hovered_ directly. A press counts only if the button was interactable when it began.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvent.h"

namespace engine {

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

void Button::UpdateVisual(bool groupsAllow, Graphic* ownGraphic) {
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) g = ownGraphic;
  if (!g) return;
  glm::vec4 c = normalColor;
  if (!interactable || !groupsAllow || !isActiveAndEnabled()) {
    c = disabledColor;
  } else if (isPressed()) {
    c = pressedColor;
  } else if (hovered_ && presses_ == 0) {
    // A press held but dragged off the button falls through to normalColor, not to the highlight.
    c = highlightedColor;
  }
  g->SetTint(c * colorMultiplier);
}

void Button::OnPointerDown(const PointerEvent& e) {
  if (!IsInteractable()) return;
  ++presses_;
  over_ = true;
}

void Button::OnPointerDrag(const PointerEvent& e) {
  if (presses_ > 0) over_ = e.hovered == &gameObject();
}

void Button::OnPointerUp(const PointerEvent& e) {
  // Releases whose press was refused, or wiped by OnDisable, end here without a click.
  if (presses_ == 0) return;
  --presses_;
  const bool click = e.hovered == &gameObject() && IsInteractable();
  if (presses_ == 0) over_ = false;
  // Listeners run last, when the press state is already settled.
  if (click) onClick.Invoke();
}

void Button::OnDisable() {
  presses_ = 0;
  over_ = false;
  hovered_ = false;
}

void Button::Reflect(Reflector& r) {
  r.Field("interactable", interactable);
  r.Field("transition", transition);
  r.Field("targetGraphic", targetGraphic);
  r.Field("normalColor", normalColor);
  r.Field("highlightedColor", highlightedColor);
  r.Field("pressedColor", pressedColor);
  r.Field("disabledColor", disabledColor);
  r.Field("colorMultiplier", colorMultiplier);
  r.Field("onClick", onClick);
}

}  // namespace engine
