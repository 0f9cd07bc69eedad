#pragma once

namespace game {

/// Registers the shared components (SoundController, BgSoundController, MobAdsNetwork,
/// ComfortPanel, BrightnessCalibration) with the scene loader.
void RegisterCoreComponents();

}  // namespace game
