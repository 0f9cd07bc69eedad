#include "engine/scene/EngineComponents.h"

#include "engine/core/Transform.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterEngineComponents() {
  auto& r = ComponentRegistry::Global();
  r.Register<Transform>("Transform");
}

}  // namespace engine
