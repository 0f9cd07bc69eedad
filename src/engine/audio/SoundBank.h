#pragma once

#include <cstdint>
#include <span>

namespace engine {

class AssetRegistry;

/// One sound of the bank: its asset name, length, channel count, and whether it is a bed made
/// to loop without a seam.
struct SoundBankEntry {
  const char* name;
  float seconds;
  int channels;
  bool loopable;
};

/// Every sound RegisterSoundBank provides, in a fixed order.
std::span<const SoundBankEntry> SoundBankContents();

/// Registers the game's sounds, all made in code, as AudioClips (48 kHz) in `assets`. Cheap:
/// each clip's samples are synthesised on its first use. The same seed gives the same samples,
/// whatever order the clips are made in.
void RegisterSoundBank(AssetRegistry& assets, uint32_t seed);

}  // namespace engine
