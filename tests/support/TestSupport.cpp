/*
 * Builds an engine for a test to own, looks up objects in its active scene by path, and advances
 * it by the same time step each frame.
 */
#include "support/TestSupport.h"

#include "engine/core/GameObject.h"
#include "engine/modules/EngineComponents.h"

namespace test {

std::unique_ptr<engine::Engine> MakeEngine() {
  engine::RegisterEngineComponents();
  engine::Engine::Config config;
  config.assetDir = GREASEPAINT_TEST_ASSETS;
  auto e = std::make_unique<engine::Engine>(engine::Services::ForTests(), config);
  e->trace().SetCapture(true);
  return e;
}

engine::GameObject* FindPath(engine::Engine& e, const std::string& path) {
  const size_t slash = path.find('/');
  // Without a slash, `slash` is npos and this takes the whole path.
  const std::string root = path.substr(0, slash);
  for (engine::GameObject* r : e.activeScene().rootObjects()) {
    if (r->name() != root) continue;
    if (slash == std::string::npos) return r;
    // A miss goes on to the next root: with two roots named "UI", "UI/Menu" gives the first that
    // has "Menu".
    if (engine::Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

void StepFrames(engine::Engine& e, int frames, double dt) {
  for (int i = 0; i < frames; ++i) e.Step(dt);
}

}  // namespace test
