/*
 * Forwards play events to the analytics client of the current engine. Level events go through
 * Progression, which reports each one twice, as a progression event and as a design event;
 * LogEvent builds the design event's identifier for these and for direct callers.
 */
#include "game/core/Analytics.h"

#include <charconv>

#include "engine/runtime/Engine.h"
#include "sdk/analytics/AnalyticsClient.h"

namespace game {

namespace {

sdk::analytics::AnalyticsClient& Client() {
  return sdk::analytics::AnalyticsClient::Of(engine::Engine::Current());
}

void Progression(sdk::analytics::ProgressionStatus status, const char* category, int levelNo) {
  Client().ProgressionEvent(status, "GamePlay", "Level", levelNo);
  // For the start of level 3 this sends "LevelStart:levelNumber:3".
  Analytics::LogEvent(category, "levelNumber", static_cast<float>(levelNo));
}

}  // namespace

std::string Analytics::FormatValue(float value) {
  char buffer[32];
  // Shortest round-trip text in the "C" locale: 1 → "1", 0.5 → "0.5", never a decimal comma.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // The exponent form is used where it is shorter, so 100000 gives "1e+05". The buffer holds the
  // shortest text of any float, which leaves "0" as a mere fallback.
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

void Analytics::initialize(bool) {
  Client().Initialize();
}

void Analytics::LogEvent(const std::string& eventCategory, const std::string& eventName,
                         float value) {
  Client().DesignEvent(eventCategory + ":" + eventName + ":" + FormatValue(value));
}

void Analytics::LogLevelStart(int levelNo) {
  Progression(sdk::analytics::ProgressionStatus::Start, "LevelStart", levelNo);
}

void Analytics::LogLevelComplete(int levelNo) {
  Progression(sdk::analytics::ProgressionStatus::Complete, "LevelComplete", levelNo);
}

void Analytics::LogLevelFail(int levelNo) {
  Progression(sdk::analytics::ProgressionStatus::Fail, "LevelFail", levelNo);
}

}  // namespace game
