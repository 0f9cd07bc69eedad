#pragma once

#include <cstdint>
#include <functional>

namespace engine {

/// The engine's clocks. Scaled game time advances by real delta × time scale and stands still
/// at scale 0; real time does not care about the scale. When the frame step is fixed (headless
/// runs, --dt) real time is simulated: frame count × step.
class Time {
 public:
  /// Seconds of scaled game time since start; not reset by scene loads.
  double time() const { return time_; }
  /// Scaled duration of this frame (0 at scale 0).
  float deltaTime() const { return deltaTime_; }
  /// Real seconds since start.
  double realtimeSinceStartup() const { return realTime_; }
  float unscaledDeltaTime() const { return unscaledDelta_; }
  float timeScale() const { return timeScale_; }
  /// Global and kept across scene loads. Negative values are refused with an assert in debug
  /// and clamped to 0.
  void SetTimeScale(float scale);
  /// Frames begun since start; the creation pass of the first scene runs in frame 0.
  uint64_t frameCount() const { return frameCount_; }

  /// Physics step (scaled seconds) and the scaled time the fixed steps have reached.
  float fixedDeltaTime() const { return fixedDelta_; }
  void SetFixedDeltaTime(float seconds) { fixedDelta_ = seconds > 0.0f ? seconds : fixedDelta_; }
  double fixedTime() const { return fixedTime_; }
  /// Longest scaled step one frame may take, so a stall does not explode physics.
  float maximumDeltaTime() const { return maxDelta_; }

  /// Starts a new frame that took `realDelta` seconds.
  void BeginFrame(double realDelta);
  /// Fixed steps due this frame; advances fixedTime by one step per call that returns true.
  bool NextFixedStep();

  /// Called when the time scale actually changes (the trace listens).
  std::function<void(float)> onTimeScaleChanged;

 private:
  double time_ = 0.0;
  double realTime_ = 0.0;
  double fixedTime_ = 0.0;
  float deltaTime_ = 0.0f;
  float unscaledDelta_ = 0.0f;
  float timeScale_ = 1.0f;
  float fixedDelta_ = 0.02f;
  float maxDelta_ = 1.0f / 3.0f;
  uint64_t frameCount_ = 0;
};

}  // namespace engine
