#pragma once

namespace engine {

/// Registers the interface module's component types with the global registry. Idempotent.
void RegisterUiComponents();

}  // namespace engine
