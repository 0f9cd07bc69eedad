#pragma once

namespace game {

/// Registers the small scene behaviours (spins, bobbing, scrolling, billboards, blinking
/// emission, timed removal) with the scene loader.
void RegisterEffectsComponents();

}  // namespace game
