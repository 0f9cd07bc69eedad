#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

/// Draws a mesh deformed by bones: each vertex follows up to four bones by its weights
/// (skinned on the CPU each drawn frame). Vertices without weights follow this object.
class SkinnedMeshRenderer final : public Renderer {
 public:
  Asset<Mesh> mesh;
  std::vector<Ref<Transform>> bones;
  /// Per bone: mesh space (this object's space) to the bone's space at bind time. Left empty,
  /// the pose the bones have at the first drawn frame is taken as the bind pose.
  std::vector<glm::mat4> bindPoses;

  /// Mesh vertices moved by the bones into world space (positions, normals), for drawing and
  /// tests.
  void Skin(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals);

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

  /// The renderer's copy of the skinned vertices (owned by the renderer only).
  mutable GpuSlot gpu;
};

}  // namespace engine
