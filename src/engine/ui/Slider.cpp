/*
 * Keeps a number inside a range and converts between that number, its fraction of the range, the
 * anchors of two child rectangles and a pointer position. Code and pointer input both end in
 * SetValue, which alone raises the change event. The layout pass calls UpdateVisuals, which turns
 * the value into anchors. Pointer input goes the other way and reads the track rectangle left by
 * the last layout, so a layout has to run before presses map correctly.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiModule.h"

namespace engine {

float Slider::Clamp(float v) const {
  // Sorting the bounds first lets a range run backwards (minValue 10, maxValue 0); std::clamp
  // requires its low bound not to exceed the high one.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValue(float v) {
  v = Clamp(v);
  // The comparison comes after clamping, so in a 0..1 range, setting 5 while the value is already
  // 1 raises nothing. The store precedes Invoke so that listeners read the new value.
  if (v == value_) return;
  value_ = v;
  onValueChanged.Invoke();
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero. A backwards range works because both differences change
  // sign: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
  if (maxValue == minValue) return 0.0f;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
  SetValue(minValue + (maxValue - minValue) * t);
}

bool Slider::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

void Slider::UpdateVisuals() {
  // Reflect and direct writes to the range bypass SetValue, so the stored value is brought back
  // into the range here, before the anchors are derived from it.
  if (Clamp(value_) != value_) SetValue(value_);
  const float t = normalizedValue();
  const bool vertical =
      direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  // The fill covers the full cross axis and stretches from the starting side. At t = 0.25 its
  // anchors span 0..0.25, or 0.75..1 when reversed.
  if (RectTransform* fill = fillRect.get()) {
    glm::vec2 mn(0.0f), mx(1.0f);
    if (reversed) {
      mn[axis] = 1.0f - t;
    } else {
      mx[axis] = t;
    }
    fill->anchorMin = mn;
    fill->anchorMax = mx;
  }
  if (RectTransform* handle = handleRect.get()) {
    glm::vec2 mn(0.0f), mx(1.0f);
    const float at = reversed ? 1.0f - t : t;
    // Equal anchors on the axis make the handle a point at the value, so its length there comes
    // from its own sizeDelta.
    mn[axis] = at;
    mx[axis] = at;
    handle->anchorMin = mn;
    handle->anchorMax = mx;
  }
}

void Slider::MoveTo(const PointerEvent& e) {
  if (!IsInteractable()) return;
  RectTransform* track = nullptr;
  // The first part whose parent has a RectTransform decides the track, the handle before the fill;
  // later parts are skipped once one is found.
  for (RectTransform* part : {handleRect.get(), fillRect.get()}) {
    if (!part || track) continue;
    if (Transform* p = part->transform().parent())
      track = p->gameObject().GetComponent<RectTransform>();
  }
  if (!track) track = gameObject().GetComponent<RectTransform>();
  if (!track) return;
  glm::vec2 local;
  if (!engine().Singleton<UiModule>().ScreenToLocal(*track, e.position, &local)) return;
  const glm::vec4& r = track->rect();
  const bool vertical =
      direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const float length = vertical ? r.w : r.z;
  if (length <= 0.0f) return;
  // r.x and r.y are the lower-left corner relative to the pivot. With r.x = -50 and a length of
  // 100, a local x of -25 gives 0.25, which a reversed direction turns into 0.75.
  float t = vertical ? (local.y - r.y) / length : (local.x - r.x) / length;
  t = std::clamp(t, 0.0f, 1.0f);
  if (reversed) t = 1.0f - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  MoveTo(e);
}
void Slider::OnPointerDrag(const PointerEvent& e) {
  MoveTo(e);
}

void Slider::Reflect(Reflector& r) {
  r.Field("minValue", minValue);
  r.Field("maxValue", maxValue);
  r.Field("wholeNumbers", wholeNumbers);
  r.Field("interactable", interactable);
  r.Field("direction", direction);
  r.Field("value", value_);
  r.Field("fillRect", fillRect);
  r.Field("handleRect", handleRect);
  r.Field("onValueChanged", onValueChanged);
  r.Operation("SetValue", this, &Slider::SetValue);
}

}  // namespace engine
