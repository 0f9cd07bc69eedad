#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GpuSlot.h"

namespace engine {

/// An axis-aligned box in a mesh's or the world's space.
struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
};

/// Triangles on the CPU; the renderer uploads them when `version()` changes. Front faces have
/// the right-hand cross product (b − a) × (c − a) along their outward normal. Optional streams
/// (colours, bone weights) are empty or have one entry per position.
class Mesh {
 public:
  static constexpr const char* kAssetKind = "Mesh";

  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> colors;        ///< optional, multiplies the material colour
  std::vector<glm::ivec4> boneIndices;  ///< optional, up to four bones per vertex
  std::vector<glm::vec4> boneWeights;   ///< optional, weights summing to 1
  std::vector<uint32_t> indices;        ///< three per triangle

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
  const Bounds& bounds() const { return bounds_; }

  /// Recomputes the bounds and makes the change visible to the renderer; call after editing.
  void Apply();
  /// Smooth normals from the triangles (area weighted).
  void RecalculateNormals();
  uint64_t version() const { return version_; }

  /// The renderer's copy (owned and updated by the renderer only).
  mutable GpuSlot gpu;

 private:
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace engine
