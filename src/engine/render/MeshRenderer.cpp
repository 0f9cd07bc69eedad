/*
 * Works out a mesh's world-space box and keeps the renderer listed with the engine's meshes
 * between OnEnable and OnDisable.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Reflect.h"

namespace engine {

Bounds TransformBounds(const Bounds& local, const glm::mat4& m) {
  const glm::vec3 c = glm::vec3(m * glm::vec4(local.center(), 1.0f));
  const glm::vec3 e = local.size() * 0.5f;
  const glm::mat3 a = glm::mat3(m);
  // Absolute matrix columns give the reach of the farthest corner without transforming all eight:
  // a unit box turned 45° about y gets 0.707 × 0.5 + 0.707 × 0.5 ≈ 0.707 along x.
  const glm::vec3 ext = glm::abs(a[0]) * e.x + glm::abs(a[1]) * e.y + glm::abs(a[2]) * e.z;
  return {c - ext, c + ext};
}

Bounds MeshRenderer::worldBounds() const {
  if (!mesh) return {transform().position(), transform().position()};
  return TransformBounds(mesh->bounds(), transform().localToWorldMatrix());
}

void MeshRenderer::OnEnable() {
  RenderRegistry::Of(engine()).Add(RenderRegistry::kMeshes, *this, listing_);
}

void MeshRenderer::OnDisable() {
  listing_.Leave();
}

void MeshRenderer::Reflect(Reflector& r) {
  r.Field("mesh", mesh);
  Renderer::Reflect(r);
  r.Field("castShadows", castShadows);
}

}  // namespace engine
