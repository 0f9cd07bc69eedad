#pragma once

#include <algorithm>

#include "engine/core/Behaviour.h"

namespace engine {

class GameObject;

/// Opacity and touch switches for everything under its object (the object itself included).
/// Nested groups multiply their alphas and combine their switches. A disabled group has no
/// effect.
class CanvasGroup final : public Behaviour {
 public:
  /// Kept as written (a fade may write 3); drawn clamped into 0..1.
  float alpha = 1.0f;
  /// Off: nothing under the group can be pressed, and presses pass through to what lies below.
  bool blocksRaycasts = true;
  /// Off: buttons and sliders under the group ignore presses (they still block them).
  bool interactable = true;

  /// The alpha the group applies.
  float appliedAlpha() const { return std::clamp(alpha, 0.0f, 1.0f); }

  /// False when an enabled group on `go` or an ancestor has interactable off.
  static bool AllowsInteraction(const GameObject& go);

  void Reflect(Reflector& r) override;
};

}  // namespace engine
