#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace engine {

/// A small software depth buffer of big opaque surfaces in front of one camera, filled each
/// frame before drawing, so the renderer can skip boxes that are certainly hidden. Each cell
/// holds k × k screen pixels (k = viewport width / kWidth, rounded up, at most 8) and tests their
/// centres, where GL samples: a cell counts as covered once every centre in it is inside some
/// front-facing triangle added, at the farthest depth any of those triangles reaches in the cell.
/// A box is hidden only when every cell its screen rectangle touches is covered nearer than the
/// box's nearest corner. Internal to the renderer.
class OcclusionBuffer {
 public:
  /// Starts a frame for this view-projection over a viewport of `viewW` × `viewH` pixels, every
  /// cell open.
  void Begin(const glm::mat4& viewProj, int viewW, int viewH);
  /// Adds a world-space triangle that will be drawn opaque; only its front face (clockwise on
  /// screen, the winding the renderer culls by) covers anything. `flip` reverses its winding.
  void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, bool flip);
  /// True when the world-space box is certainly hidden behind the triangles added so far.
  bool Hides(const Bounds& box) const;

  static constexpr int kWidth = 256;  ///< cells across, about
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  /// Fills a counter-clockwise convex polygon in viewport pixels (z: window depth).
  void Fill(const glm::vec3* p, int count);

  glm::mat4 viewProj_{1.0f};
  int w_ = 0, h_ = 0;                  // cells
  int viewW_ = 0, viewH_ = 0, k_ = 1;  // pixels; pixels per cell side
  std::vector<float> depth_;           // covered cells' depth, or open
  std::vector<uint64_t> mask_;         // centres covered so far in cells not yet covered
  std::vector<float> partial_;         // the farthest depth of what covered those centres
};

}  // namespace engine
