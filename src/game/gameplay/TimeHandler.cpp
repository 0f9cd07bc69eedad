/*
 * Runs a countdown whose remaining seconds live in GameManager, not in this component. Each frame
 * Update either finds the clock stopped, or subtracts the frame's game time and writes the result
 * through Format.
 */
#include "game/gameplay/TimeHandler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"

namespace game {

engine::Ref<TimeHandler> TimeHandler::Static;

namespace {

/// A whole number with at least two digits, zero-padded, the sign in front ("05", "-03").
std::string TwoDigits(double value) {
  const long long n = static_cast<long long>(value);
  char buffer[32];
  // The sign is printed apart from the digits because %02lld would count it in the width and turn
  // -3 into "-3".
  std::snprintf(buffer, sizeof buffer, "%s%02lld", n < 0 ? "-" : "", std::llabs(n));
  return buffer;
}

}  // namespace

std::string TimeHandler::Format(float secondsLeft) {
  const double minutes = std::floor(secondsLeft / 60.0);
  const double seconds = std::floor(std::fmod(static_cast<double>(secondsLeft), 60.0));
  return TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

void TimeHandler::Awake() {
  Static = this;
}

void TimeHandler::Start() {
  // startTime is left alone, so the value set by the scene decides whether the clock runs.
  timeover = false;
  sound = false;
}

void TimeHandler::Update() {
  GameManager& gm = GameManager::Instance();
  // Tested before the subtraction: a frame that takes 1.01 to 0.99 still writes "00:00", and the
  // next one stops the clock.
  if (gm.timeCounter < 1.0f && !timeover) {
    startTime = true;
    timeover = true;
  }
  if (startTime) return;
  gm.timeCounter -= engine().time().deltaTime();
  if (timer) timer->SetText(Format(gm.timeCounter));
}

void TimeHandler::Reflect(engine::Reflector& r) {
  r.Field("timer", timer);
  r.Field("startTime", startTime);
}

}  // namespace game
