#pragma once

namespace engine {

/// How a tween's progress (0..1 in time) maps to its progress in value. Curves ending in Back
/// or Elastic overshoot the target before settling on it.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  OutBack,
  OutElastic,
};

/// The eased value for time progress `t` (clamped to 0..1); 0 at t = 0 and exactly 1 at t = 1.
float EaseValue(Ease ease, float t);

}  // namespace engine
