#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/scene/Reflect.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

template <>
struct EnumTraits<ScaleMode> {
  static constexpr const char* name = "ScaleMode";
  static constexpr EnumValue values[] = {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}};
};

/// Sets the scale factor of the screen-space canvas on its object. ScaleWithScreenSize blends,
/// in log space, the width ratio (matchWidthOrHeight 0) and the height ratio (1) of the screen
/// to the reference resolution, so a layout made for the reference resolution keeps its
/// proportions.
class CanvasScaler final : public Behaviour {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  float scaleFactor = 1.0f;  ///< ConstantPixelSize
  glm::vec2 referenceResolution{800.0f, 600.0f};
  float matchWidthOrHeight = 0.0f;  ///< 0 = width, 1 = height, clamped into 0..1

  /// The canvas scale factor for a screen of this size in pixels.
  float ComputeScale(const glm::vec2& screen) const;

  void Reflect(Reflector& r) override;
};

}  // namespace engine
