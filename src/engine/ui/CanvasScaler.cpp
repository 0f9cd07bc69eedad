/*
 * Turns a screen size into a canvas scale factor, either a fixed one or one blended from the width
 * and height ratios.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::ComputeScale(const glm::vec2& screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  // The logarithms below need positive ratios.
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f ||
      screen.y <= 0.0f) {
    return 1.0f;
  }
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  // Screen 1600x600 against 800x600 gives logs 1 and 0; match 0.5 yields 2^0.5, about 1.41.
  return std::exp2(logW + (logH - logW) * match);
}

void CanvasScaler::Reflect(Reflector& r) {
  r.Field("uiScaleMode", uiScaleMode);
  r.Field("scaleFactor", scaleFactor);
  r.Field("referenceResolution", referenceResolution);
  r.Field("matchWidthOrHeight", matchWidthOrHeight);
}

}  // namespace engine
