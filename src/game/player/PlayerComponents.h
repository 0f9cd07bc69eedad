#pragma once

namespace game {

/// Registers the player-side components (RayCaster, WindowRayCaster, IKControl, ResetVariables,
/// ResetPosition, PlayerTriggerCollision, CollisionScript, HandleTriggerCollision) with the
/// scene loader.
void RegisterPlayerComponents();

}  // namespace game
