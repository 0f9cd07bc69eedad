#pragma once

#include <string>

namespace game {

/// The screens' way to report play events: design events identified as
/// category ":" name ":" value, and level progression events (names "GamePlay" and "Level", the
/// level number as score). Keeps no state; validates nothing.
class Analytics {
 public:
  Analytics() = delete;

  static void initialize(bool val);
  static void LogEvent(const std::string& eventCategory, const std::string& eventName, float value);
  static void LogLevelStart(int levelNo);
  static void LogLevelComplete(int levelNo);
  static void LogLevelFail(int levelNo);

  /// A number as the identifiers write it: whole numbers without a fraction ("1", "3"), others
  /// in the shortest form that reads back the same, always with a point ("0.5").
  static std::string FormatValue(float value);
};

}  // namespace game
