#pragma once

#include "engine/render/Renderer.h"

namespace engine {

/// Draws a mesh at its object's transform. On an object marked static it is merged with other
/// static geometry of the same material when the renderer next draws (see docs/render.md).
class MeshRenderer final : public Renderer {
 public:
  Asset<Mesh> mesh;
  /// No shadows are drawn yet; kept so scene data can state it.
  bool castShadows = false;

  /// The mesh's bounds moved into world space (axis aligned).
  Bounds worldBounds() const;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
};

/// Bounds of a local box under a matrix, axis aligned.
Bounds TransformBounds(const Bounds& local, const glm::mat4& m);

}  // namespace engine
