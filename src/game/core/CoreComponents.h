#pragma once

namespace game {

/// Registers the shared components (SoundController, BgSoundController, MobAdsNetwork) with the
/// scene loader.
void RegisterCoreComponents();

}  // namespace game
