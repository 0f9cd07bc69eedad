/*
 * Turns the game's feel constants into settings for the first-person look and the gamepad feed, so
 * that one default sensitivity and one exponent fix the whole turning curve.
 */
#include "game/gameplay/LookFeel.h"

#include <cmath>

#include "engine/runtime/Engine.h"
#include "kit/fps/FirstPersonLook.h"
#include "kit/touch/DeviceInputFeed.h"

namespace game {

void LookFeel::Apply(kit::fps::FirstPersonLook& look) {
  // The kit turns kDegreesPerUnit × turnScale × s^curve; at s = 0.1 that is kDefaultTurnPerUnit.
  look.sensitivityCurve = kCurve;
  // 0.1^0.4 is about 0.398, so 1.172 / 0.398 gives about 2.94 degrees per unit at sensitivity 1.
  look.turnScale = kDefaultTurnPerUnit / (kit::fps::FirstPersonLook::kDegreesPerUnit *
                                          std::pow(kDefaultSensitivity, kCurve));
}

void LookFeel::ApplyStick(engine::Engine& engine) {
  kit::touch::InstallDeviceInputFeed(engine).gamepadLookSpeed = kStickUnitsPerSecond;
}

float LookFeel::TurnPerUnit(float sensitivity) {
  return kDefaultTurnPerUnit * std::pow(sensitivity / kDefaultSensitivity, kCurve);
}

}  // namespace game
