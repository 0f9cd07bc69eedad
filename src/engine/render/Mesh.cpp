/*
 * Derives bounds, filler streams and smooth normals from a mesh's raw arrays. Apply comes last
 * after edits, as it raises the version.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

namespace engine {

void Mesh::Apply() {
  if (positions.empty()) {
    bounds_ = Bounds();
  } else {
    // Starting at a vertex keeps the origin out of the box.
    bounds_.min = bounds_.max = positions[0];
    for (const glm::vec3& p : positions) {
      bounds_.min = glm::min(bounds_.min, p);
      bounds_.max = glm::max(bounds_.max, p);
    }
  }
  // Resizing keeps existing entries; only added ones point up.
  if (normals.size() != positions.size()) normals.resize(positions.size(), glm::vec3(0, 1, 0));
  if (uvs.size() != positions.size()) uvs.resize(positions.size(), glm::vec2(0.0f));
  ++version_;
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), glm::vec3(0.0f));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Left unnormalised, so larger triangles weigh more.
    const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (glm::vec3& n : normals) {
    const float len = glm::length(n);
    // Unused or cancelled vertices fall back to up.
    n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
  }
}

}  // namespace engine
