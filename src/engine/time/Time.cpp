/*
 * Keeps the scaled, real and fixed clocks. BeginFrame advances the first two, then NextFixedStep,
 * called until it returns false, brings fixed time up to scaled time.
 */
#include "engine/time/Time.h"

#include <algorithm>
#include <cassert>

namespace engine {

void Time::SetTimeScale(float scale) {
  assert(scale >= 0.0f && "time scale must not be negative");
  scale = std::max(scale, 0.0f);
  if (scale == timeScale_) return;
  timeScale_ = scale;
  if (onTimeScaleChanged) onTimeScaleChanged(scale);
}

void Time::BeginFrame(double realDelta) {
  realDelta = std::max(realDelta, 0.0);
  ++frameCount_;
  realTime_ += realDelta;
  unscaledDelta_ = static_cast<float>(realDelta);
  // The cap comes before the scale: a 1 s stall at scale 2 advances game time by about 0.667 s.
  const double scaled = std::min(realDelta, static_cast<double>(maxDelta_)) * timeScale_;
  deltaTime_ = static_cast<float>(scaled);
  time_ += scaled;
}

bool Time::NextFixedStep() {
  // A small tolerance keeps float drift from dropping a step that is due.
  if (fixedTime_ + fixedDelta_ > time_ + 1e-9) return false;
  fixedTime_ += fixedDelta_;
  return true;
}

}  // namespace engine
