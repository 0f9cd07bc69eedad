#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Texture;

struct UiVertex {
  glm::vec2 position;  ///< screen pixels (screen-space layers) or canvas units (world layers)
  glm::vec2 uv;
  glm::vec4 color;  ///< straight alpha, canvas-group alpha already applied
};

/// A run of triangles with one texture (null: plain white) and one clip rectangle.
struct UiBatch {
  const Texture* texture = nullptr;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  bool clip = false;
  glm::vec4 clipRect{0, 0, 0, 0};  ///< x, y, width, height in screen pixels
};

/// Everything one canvas draws, in drawing order.
struct UiLayer {
  bool worldSpace = false;
  glm::mat4 model{1.0f};  ///< world layers: canvas units to world
  int sortingOrder = 0;
  std::vector<UiBatch> batches;
};

/// What the interface draws this frame: built by the UI in FramePhase::PreRender, drawn by the
/// renderer over the 3D scene (world-space layers with the scene's cameras).
struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiLayer> layers;

  void Clear() {
    vertices.clear();
    indices.clear();
    layers.clear();
  }
};

}  // namespace engine
