/*
 * Puts the component type NavMeshAgent into the global component registry under that same name.
 */
#include "engine/nav/NavComponents.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterNavComponents() {
  auto& r = ComponentRegistry::Global();
  r.Register<NavMeshAgent>("NavMeshAgent");
}

}  // namespace engine
