#pragma once

namespace engine {

/// Registers the sound module's component types with the global registry. Idempotent.
void RegisterAudioComponents();

}  // namespace engine
