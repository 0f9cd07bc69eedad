#pragma once

namespace game {

/// Registers the clown behaviours with the scene loader.
void RegisterClownComponents();

}  // namespace game
