#pragma once

#include <span>

#include "engine/audio/SoundBank.h"
#include "engine/audio/SynthKit.h"

namespace engine {

/// One sound of the bank with the recipe that makes its samples: `make` fills `out` (interleaved
/// channels, 48 kHz) from `rng`, and ends with the peak at most 0.95.
struct BankRecipe {
  SoundBankEntry entry;
  void (*make)(std::span<float> out, synth::Rng& rng);
};

/// The layers that carry the fear between the game's own cues, registered by RegisterSoundBank
/// with the rest: the places' beds (`NightOutside`: wind and a far, out-of-tune fair organ;
/// `HouseCreaks`: an old house settling; `RingHum`: the ring's lamps and mains), the house's
/// random noises (`HouseThump`, `HouseCreak`, `FarDoor`), the clown's nearness
/// (`DreadHeartbeat`: a heartbeat over a low, beating drone; `DreadHeartbeatFast`: the same,
/// racing) and the chase (`ChaseMusic`). The
/// beds, the heartbeat and the chase loop without a seam.
std::span<const BankRecipe> AmbientSounds();

}  // namespace engine
