#pragma once

namespace engine {

/// Registers the component types of every engine module with the global registry, each module
/// through its own Register...Components. Idempotent.
void RegisterEngineComponents();

}  // namespace engine
