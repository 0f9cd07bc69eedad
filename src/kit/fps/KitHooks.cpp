/*
 * Gives each engine one KitHooks set, shared by its callers.
 */
#include "kit/fps/KitHooks.h"

#include "engine/runtime/Engine.h"

namespace kit::fps {

KitHooks& KitHooks::Of(engine::Engine& engine) {
  return engine.Singleton<KitHooks>();
}

}  // namespace kit::fps
