#pragma once

namespace engine {

/// Registers the animation module's component types with the global registry. Idempotent.
void RegisterAnimationComponents();

}  // namespace engine
