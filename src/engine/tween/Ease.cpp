/*
 * Maps clamped time progress to value progress with one closed formula per curve, holding no
 * state.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

namespace engine {

float EaseValue(Ease ease, float t) {
  t = glm::clamp(t, 0.0f, 1.0f);
  if (t >= 1.0f) return 1.0f;  // every curve lands exactly on its target
  constexpr float kPi = glm::pi<float>();
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: {
      if (t < 0.5f) return 2.0f * t * t;
      // The second half mirrors the first: t = 0.75 gives u = 0.5 and a result of 0.875.
      const float u = -2.0f * t + 2.0f;
      return 1.0f - u * u * 0.5f;
    }
    case Ease::OutBack: {
      constexpr float kC1 = 1.70158f;
      constexpr float kC3 = kC1 + 1.0f;
      // u runs from -1 to 0; at t = 0.5 the result is about 1.088, already past the target.
      const float u = t - 1.0f;
      return 1.0f + kC3 * u * u * u + kC1 * u * u;
    }
    case Ease::OutElastic: {
      // The formula reaches 0 here only up to rounding, so the start is returned exactly.
      if (t <= 0.0f) return 0.0f;
      constexpr float kC4 = 2.0f * kPi / 3.0f;
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * kC4) + 1.0f;
    }
  }
  return t;
}

}  // namespace engine
