#pragma once

namespace engine {

/// Registers the rendering module's component types with the global registry. Idempotent.
void RegisterRenderComponents();

}  // namespace engine
