#include "support/TestSupport.h"

#include "engine/scene/EngineComponents.h"

namespace test {

std::unique_ptr<engine::Engine> MakeEngine() {
  engine::RegisterEngineComponents();
  engine::Engine::Config config;
  config.assetDir = GREASEPAINT_TEST_ASSETS;
  auto e = std::make_unique<engine::Engine>(engine::Services::ForTests(), config);
  e->trace().SetCapture(true);
  return e;
}

void StepFrames(engine::Engine& e, int frames, double dt) {
  for (int i = 0; i < frames; ++i) e.Step(dt);
}

}  // namespace test
