#pragma once

namespace game {

/// Registers the gameplay scene's components (GamePlayScript, Game_Controller, FadeScript,
/// TimeHandler) with the scene loader.
void RegisterGameplayComponents();

}  // namespace game
