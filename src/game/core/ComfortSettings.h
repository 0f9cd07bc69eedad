#pragma once

namespace game {

/// The player's comfort and accessibility settings: our own keys in the game's preference store,
/// next to (never instead of) the keys `_PlayerPrefs` names. Each reads its default while the key
/// is absent, so a fresh store and an old store from before these settings behave the same.
/// Values are clamped to their range on read, so a hand-edited store cannot push them out of it.
class ComfortSettings {
 public:
  ComfortSettings() = delete;

  static constexpr const char* kBrightnessKey = "gp.brightness";
  static constexpr const char* kCalibratedKey = "gp.calibrated";
  static constexpr const char* kInvertLookKey = "gp.invertLook";
  static constexpr const char* kFrameCapKey = "gp.frameCap";
  static constexpr const char* kQualityKey = "gp.quality";
  static constexpr const char* kCaptionsKey = "gp.captions";
  static constexpr const char* kReducedMotionKey = "gp.reducedMotion";

  /// Screen brightness, applied as the last pass over the 3D picture: 1 leaves it as drawn,
  /// higher opens up the darks (black stays black). kDefaultBrightness while never set.
  static constexpr float kDefaultBrightness = 1.6f;
  static constexpr float kMinBrightness = 0.5f;
  static constexpr float kMaxBrightness = 2.5f;
  static float Brightness();
  static void SetBrightness(float x);
  /// True once the first-start brightness calibration was finished or skipped.
  static bool Calibrated();
  static void SetCalibrated(bool x);

  /// Looking up moves the view down (all look inputs: touch, mouse, stick).
  static bool InvertLook();
  static void SetInvertLook(bool x);

  /// Frames per second the window is held to: 30, 60, or 0 for no cap (vsync where it can).
  static int FrameCap();
  static void SetFrameCap(int fps);

  enum class Quality { Low = 0, High = 1 };
  static Quality GetQuality();
  static void SetQuality(Quality q);

  /// Short on-screen captions for the sound cues; off by default.
  static bool Captions();
  static void SetCaptions(bool x);

  /// No camera shake or full-screen flashes.
  static bool ReducedMotion();
  static void SetReducedMotion(bool x);
};

}  // namespace game
