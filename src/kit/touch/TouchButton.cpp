/*
 * Turns pointer events on a UI object into a held virtual button with a pressed look.
 * OnPointerDown stores the finger, name and rest scale, and Release uses them to undo the press,
 * whether the pointer lifts or the component is disabled.
 */
#include "kit/touch/TouchButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvent.h"
#include "kit/touch/VirtualInput.h"

namespace kit::touch {

void TouchButton::OnPointerDown(const engine::PointerEvent& e) {
  if (held_) return;  // another finger already holds it
  VirtualInput& in = VirtualInput::Of(engine());
  if (source_ == 0) source_ = in.NewSource();
  held_ = true;
  finger_ = e.fingerId;
  heldName_ = buttonName;
  in.SetButton(heldName_, source_, true);
  // Taken before shrinking; the held_ check above keeps a second press from storing the shrunken
  // scale as the rest scale.
  restScale_ = transform().localScale();
  transform().SetLocalScale(restScale_ * pressedScale);
  if (auto* g = GetComponent<engine::Graphic>()) g->SetTint(pressedColor);
}

void TouchButton::OnPointerUp(const engine::PointerEvent& e) {
  if (held_ && e.fingerId == finger_) Release();
}

void TouchButton::OnDisable() {
  Release();
}

void TouchButton::Release() {
  // OnDisable also comes without a press, when restScale_ may not hold this object's real scale.
  if (!held_) return;
  held_ = false;
  VirtualInput::Of(engine()).SetButton(heldName_, source_, false);
  transform().SetLocalScale(restScale_);
  // The tint multiplies the graphic's colour, so white shows that colour unchanged.
  if (auto* g = GetComponent<engine::Graphic>()) g->SetTint({1.0f, 1.0f, 1.0f, 1.0f});
}

void TouchButton::Reflect(engine::Reflector& r) {
  r.Field("buttonName", buttonName);
  r.Field("pressedColor", pressedColor);
  r.Field("pressedScale", pressedScale);
}

}  // namespace kit::touch
