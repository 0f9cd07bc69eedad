/*
 * Pairs the rendering component types with string names in the global registry when its one
 * function is called, not through static initialisers.
 */
#include "engine/render/RenderComponents.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterRenderComponents() {
  // Bound by reference, since plain auto would register into a local copy.
  auto& r = ComponentRegistry::Global();
  // Each name is a literal separate from its type, so renaming a class leaves its registered name
  // unchanged.
  r.Register<Camera>("Camera");
  r.Register<Light>("Light");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  r.Register<ParticleSystem>("ParticleSystem");
  r.Register<RenderSettings>("RenderSettings");
}

}  // namespace engine
