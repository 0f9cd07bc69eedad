#pragma once

namespace engine {

/// How many particles the engine's particle systems make, as a share of what each asks for:
/// `emission` (0 to 1, 1 by default) scales every system's continuous emission rate (bursts are
/// kept, so a one-off effect still shows). Kept per engine (`engine.Singleton<ParticleBudget>()`)
/// and read at each update, so a change applies from the next frame.
struct ParticleBudget {
  float emission = 1.0f;
};

}  // namespace engine
