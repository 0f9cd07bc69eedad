/*
 * Deforms a mesh on the CPU by blending bone matrices per vertex, and keeps the renderer in the
 * registry's skinned list from OnEnable to OnDisable.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/render/RenderRegistry.h"
#include "engine/scene/Reflect.h"

namespace engine {

void SkinnedMeshRenderer::Skin(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals) {
  positions.clear();
  normals.clear();
  if (!mesh) return;
  const Mesh& m = *mesh.get();
  const glm::mat4 self = transform().localToWorldMatrix();
  // A count mismatch recaptures every pose from where the bones stand now, so the mesh comes out
  // undeformed on that call: bone * inverse(bone) * self is self.
  if (bindPoses.size() != bones.size()) {
    bindPoses.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
      bindPoses[i] = bones[i] ? bones[i]->worldToLocalMatrix() * self : glm::mat4(1.0f);
    }
  }
  std::vector<glm::mat4> skin(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    skin[i] = bones[i] ? bones[i]->localToWorldMatrix() * bindPoses[i] : self;
  }
  const bool weighted = m.boneWeights.size() == m.positions.size() &&
                        m.boneIndices.size() == m.positions.size() && !skin.empty();
  positions.resize(m.positions.size());
  normals.resize(m.positions.size());
  for (size_t v = 0; v < m.positions.size(); ++v) {
    glm::mat4 k(0.0f);
    float total = 0.0f;
    if (weighted) {
      for (int j = 0; j < 4; ++j) {
        const float w = m.boneWeights[v][j];
        const int b = m.boneIndices[v][j];
        if (w <= 0.0f || b < 0 || b >= static_cast<int>(skin.size())) continue;
        k += skin[static_cast<size_t>(b)] * w;
        total += w;
      }
    }
    // Skipped influences leave the sum short, so the rest are rescaled: weights 0.5 and 0.25 total
    // 0.75, and k is multiplied by 1.333. Unscaled, the vertex would shrink toward the world
    // origin. With no usable weight it follows this object.
    if (total <= 0.0f) {
      k = self;
    } else if (total != 1.0f) {
      k *= 1.0f / total;
    }
    positions[v] = glm::vec3(k * glm::vec4(m.positions[v], 1.0f));
    const glm::vec3 n = glm::mat3(k) * (v < m.normals.size() ? m.normals[v] : glm::vec3(0, 1, 0));
    const float len = glm::length(n);
    normals[v] = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
  }
}

void SkinnedMeshRenderer::OnEnable() {
  RenderRegistry::Of(engine()).Add(RenderRegistry::kSkinned, *this, listing_);
}

void SkinnedMeshRenderer::OnDisable() {
  listing_.Leave();
}

void SkinnedMeshRenderer::Reflect(Reflector& r) {
  r.Field("mesh", mesh);
  Renderer::Reflect(r);
  r.Field("bones", bones);
}

}  // namespace engine
