#pragma once

namespace engine {

/// Registers the physics module's component types with the global registry. Idempotent.
void RegisterPhysicsComponents();

}  // namespace engine
