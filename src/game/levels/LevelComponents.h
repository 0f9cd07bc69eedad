#pragma once

namespace game {

/// Registers the level content components (each level's director and triggers, the window
/// prompt) with the scene loader.
void RegisterLevelComponents();

}  // namespace game
