#pragma once

namespace engine {
class Engine;
}

namespace kit::fps {
class FirstPersonLook;
}

namespace game {

/// What the stored look sensitivity ("Senstivity", slider 0.1–2, 0.1 on a fresh store) means in
/// turning. The value itself is kept as the player set it; the look turns
///   degrees per unit = kDefaultTurnPerUnit × (sensitivity / 0.1) ^ kCurve
/// where a unit is 10 pixels of swipe on a 720-pixel-high screen (docs/input.md). With a
/// curve of 0.4 the slider's 20× span becomes about 3.3× in turning: a full-width swipe of a
/// 16:9 screen (128 units) turns 150° at 0.1, 377° at 1 and 497° at 2 (the old top).
class LookFeel {
 public:
  LookFeel() = delete;

  /// The sensitivity a fresh store starts with.
  static constexpr float kDefaultSensitivity = 0.1f;
  /// Degrees a full-width swipe of a 16:9 screen turns at the default sensitivity.
  static constexpr float kDefaultSwipeDegrees = 150.0f;
  /// Units in a full-width swipe of a 16:9 screen (1280 px at the 720 px reference height).
  static constexpr float kSwipeUnits = 128.0f;
  static constexpr float kDefaultTurnPerUnit = kDefaultSwipeDegrees / kSwipeUnits;
  static constexpr float kCurve = 0.4f;
  /// The gamepad's right stick at full tilt, in units per second: 150°/s at the default.
  static constexpr float kStickUnitsPerSecond = 128.0f;

  /// Gives the look the game's turning curve (the sensitivity itself is set apart).
  static void Apply(kit::fps::FirstPersonLook& look);
  /// Gives the engine's keyboard and gamepad feed the stick's turning speed.
  static void ApplyStick(engine::Engine& engine);
  /// Degrees per unit at `sensitivity` (the formula above).
  static float TurnPerUnit(float sensitivity);
};

}  // namespace game
