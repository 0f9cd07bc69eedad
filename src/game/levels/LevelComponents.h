#pragma once

namespace game {

/// Registers the level content components (the placeholder exit and capture of the stand-in
/// level rooms) with the scene loader.
void RegisterLevelComponents();

}  // namespace game
