#pragma once

namespace kit::fps {

/// Registers the first-person kit's component types with engine::ComponentRegistry, so scene
/// data can name them: the player (FirstPersonController, FirstPersonLook) and the interaction
/// part (RegisterInteractionComponents). Call once at start-up, after the engine's own.
void RegisterFpsKitComponents();

}  // namespace kit::fps
