#pragma once

#include <functional>
#include <vector>

namespace engine {

class Engine;

enum class HapticType { LightImpact, MediumImpact, Success, Warning, Failure };

/// "LightImpact", "MediumImpact", "Success", "Warning", "Failure".
const char* HapticTypeName(HapticType type);

/// One buzz of a rumble pattern: the low- and high-frequency motors' strength (0..1) for `ms`
/// milliseconds, starting `at` seconds of real time after the request.
struct RumblePulse {
  double at = 0.0;
  float low = 0.0f;
  float high = 0.0f;
  int ms = 0;
};

/// Haptic feedback the game asks for. A request returns at once and reports nothing: it writes
/// the trace event `haptic` and, while the platform has installed `rumble` (a connected gamepad
/// with rumble motors), plays the type's pattern on it. The first pulse starts inside Play; the
/// pulses after it follow on real time, checked once per frame. A new request replaces what is
/// left of the previous pattern.
class Haptics {
 public:
  /// The engine's haptics, created on first use and destroyed with the engine.
  static Haptics& Of(Engine& engine);
  /// The pulses each type plays, in order.
  static const std::vector<RumblePulse>& Pattern(HapticType type);

  /// `fallbackToVibration` asks for a plain vibration where a device has no haptic actuator; a
  /// gamepad's rumble motors play the patterns themselves, so on desktop it changes nothing.
  void Play(HapticType type, bool fallbackToVibration = true);

  /// Starts one pulse on the device (motor strengths 0..1, duration in milliseconds). Installed
  /// by the platform; empty when nothing can rumble. Tests install their own.
  std::function<void(float low, float high, int ms)> rumble;

  /// Starts the pulses due at `realNow` (seconds since startup); the engine calls it each frame
  /// in FramePhase::Render.
  void Update(double realNow);

 private:
  struct Pending {
    double due;
    RumblePulse pulse;
  };
  Engine* engine_ = nullptr;
  std::vector<Pending> pending_;
};

}  // namespace engine
