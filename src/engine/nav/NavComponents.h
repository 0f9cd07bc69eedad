#pragma once

namespace engine {

/// Registers the navigation module's component types with the global registry. Idempotent.
void RegisterNavComponents();

}  // namespace engine
