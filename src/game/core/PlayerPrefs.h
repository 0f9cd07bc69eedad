#pragma once

namespace game {

/// The one place that names the keys of the stored progress and settings. Every operation reads
/// or writes one key of the engine's preference store at once; nothing is cached, and an absent
/// key reads 0 (0.0 for the sensitivity), which every value convention treats as "never set".
/// Stored on/off settings use 2 = on, 1 = off, 0 = never set.
// The game's own name for it; it is a class of static operations only.
class _PlayerPrefs {  // NOLINT(bugprone-reserved-identifier)
 public:
  _PlayerPrefs() = delete;

  /// "Level": the highest unlocked level, 1 to 8.
  static void SetLevelNumber(int x);
  static int GetLevelNumber();
  /// "levelConditions": the current level, the one the gameplay scene plays, 1 to 8.
  static void SetCurrentLevelNumber(int x);
  static int GetCurrentLevelNumber();
  /// "Policy": 1 once the privacy policy is accepted.
  static void SetPolicy(int x);
  static int GetPolicy();
  /// "Rate": 1 once the player pressed a rate-us button.
  static void SetRateUs(int x);
  static int GetRateUs();
  static void SetVibration(int x);
  static int GetVibration();
  static void SetSound(int x);
  static int GetSound();
  static void SetMusic(int x);
  static int GetMusic();
  /// "Senstivity": the look sensitivity.
  static void SetSenstivity(float x);
  static float GetSenstivity();
  static void SetCoins(int x);
  static int GetCoins();
  static void SetMode(int x);
  static int GetMode();
  static void SetWeapon(int x);
  static int GetWeapon();
  static void SetSinglePlay(int x);
  static int GetSinglePlay();
};

}  // namespace game
