#pragma once

namespace game {

/// Registers the clown behaviours, the companion and the footsteps with the scene loader.
void RegisterClownComponents();

}  // namespace game
