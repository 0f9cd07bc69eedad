#pragma once

namespace engine {

/// Registers the engine's own component types with the global registry. Idempotent.
void RegisterEngineComponents();

}  // namespace engine
