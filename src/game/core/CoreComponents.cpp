/*
 * Adds five component types to the global registry, each under a string equal to its class name. A
 * component missing from this list cannot be found there by name.
 */
#include "game/core/CoreComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/core/BrightnessCalibration.h"
#include "game/core/ComfortPanel.h"
#include "game/core/MobAdsNetwork.h"
#include "game/core/SoundController.h"

namespace game {

void RegisterCoreComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<SoundController>("SoundController");
  r.Register<BgSoundController>("BgSoundController");
  r.Register<MobAdsNetwork>("MobAdsNetwork");
  r.Register<ComfortPanel>("ComfortPanel");
  r.Register<BrightnessCalibration>("BrightnessCalibration");
}

}  // namespace game
