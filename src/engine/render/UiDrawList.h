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
  /// Screen layers: the first index of the last quad in this layer that is opaque, untextured
  /// and covers the whole screen (a loading screen, a full-screen ad), or -1. What the layer
  /// drew before it, the layers under it and the 3D scene are hidden, and are not drawn.
  int64_t coverIndex = -1;
  /// Screen layers: opaque, untextured, axis-aligned rectangles of some size (x0, y0, x1, y1 in
  /// screen pixels). The whole interface draws over the 3D scene, so the scene under them is
  /// never seen.
  std::vector<glm::vec4> opaqueRects;
};

/// What the interface draws this frame: built by the UI in FramePhase::PreRender, drawn by the
/// renderer over the 3D scene (world-space layers with the scene's cameras).
struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiLayer> layers;

  /// Whether a screen layer covers the whole screen, so the 3D scene is not seen.
  bool Covered() const {
    for (const UiLayer& l : layers) {
      if (!l.worldSpace && l.coverIndex >= 0) return true;
    }
    return false;
  }

  void Clear() {
    vertices.clear();
    indices.clear();
    layers.clear();
  }
};

}  // namespace engine
