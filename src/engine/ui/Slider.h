#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene/Event.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumTraits<SliderDirection> {
  static constexpr const char* name = "SliderDirection";
  static constexpr EnumValue values[] = {
      {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
};

/// A value between minValue and maxValue that the player drags. Every change of the value, by
/// the player or by code, raises onValueChanged after the new value is stored; setting the
/// value it already has raises nothing. Values are clamped into the range (and rounded with
/// wholeNumbers) when set; a range changed by code re-clamps the value at the next layout,
/// raising onValueChanged if that moves it. The layout pass sets the anchors of fillRect (from
/// the start to the value) and handleRect (at the value) along the direction. A press or drag
/// on the slider, when interactable, moves the value to the pointer along the handle's parent
/// rectangle (the fill's parent's, else the slider's own).
class Slider final : public Behaviour {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  bool interactable = true;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Event onValueChanged;

  float value() const { return value_; }
  void SetValue(float v);
  /// The value as a fraction of the range, 0..1.
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  bool IsInteractable() const;

  /// Re-clamps the value and places the fill and handle; run by the layout pass.
  void UpdateVisuals();

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerDrag(const PointerEvent& e) override;
  void Reflect(Reflector& r) override;

 private:
  float Clamp(float v) const;
  void MoveTo(const PointerEvent& e);
  float value_ = 0.0f;
};

}  // namespace engine
