#include "engine/render/OcclusionBuffer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kOpen = 2.0f;  // beyond the far plane: nothing hides behind an open cell
constexpr float kEdgeMargin = 1.0f / 256;  // pixels; a covered centre clears every edge so much
constexpr float kDepthMargin = 1e-6f;      // window depth; a box must be this much behind

}  // namespace

void OcclusionBuffer::Begin(const glm::mat4& viewProj, int viewW, int viewH) {
  viewProj_ = viewProj;
  viewW_ = std::max(viewW, 1);
  viewH_ = std::max(viewH, 1);
  k_ = std::clamp((viewW_ + kWidth - 1) / kWidth, 1, 8);
  w_ = (viewW_ + k_ - 1) / k_;
  h_ = (viewH_ + k_ - 1) / k_;
  depth_.assign(static_cast<size_t>(w_) * h_, kOpen);
  mask_.assign(depth_.size(), 0);
  partial_.assign(depth_.size(), 0.0f);
}

void OcclusionBuffer::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                  bool flip) {
  if (depth_.empty()) return;
  const glm::vec4 in[3] = {viewProj_ * glm::vec4(a, 1.0f),
                           viewProj_ * glm::vec4(flip ? c : b, 1.0f),
                           viewProj_ * glm::vec4(flip ? b : c, 1.0f)};
  // Clip against the near plane (z >= -w); what is in front of it is never drawn.
  glm::vec4 clipped[4];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const glm::vec4& p = in[i];
    const glm::vec4& q = in[(i + 1) % 3];
    const float dp = p.z + p.w, dq = q.z + q.w;
    if (dp >= 0.0f) clipped[n++] = p;
    if ((dp >= 0.0f) != (dq >= 0.0f)) clipped[n++] = p + (q - p) * (dp / (dp - dq));
  }
  if (n < 3) return;
  glm::vec3 screen[4];
  for (int i = 0; i < n; ++i) {
    const glm::vec4& p = clipped[i];
    if (p.w <= 1e-6f) return;  // degenerate projection: add nothing rather than guess
    const glm::vec3 ndc = glm::vec3(p) / p.w;
    screen[i] = {(ndc.x * 0.5f + 0.5f) * static_cast<float>(viewW_),
                 (ndc.y * 0.5f + 0.5f) * static_cast<float>(viewH_), ndc.z * 0.5f + 0.5f};
  }
  // Front faces turn clockwise on screen (y up): negative signed area.
  const float area = (screen[1].x - screen[0].x) * (screen[2].y - screen[0].y) -
                     (screen[2].x - screen[0].x) * (screen[1].y - screen[0].y);
  if (!(area < 0.0f)) return;
  std::reverse(screen, screen + n);  // counter-clockwise from here on
  Fill(screen, n);
}

void OcclusionBuffer::Fill(const glm::vec3* p, int count) {
  // Depth is affine over the polygon's plane in screen space: z = z0 + dzdx x + dzdy y.
  const glm::vec3 e1 = p[1] - p[0], e2 = p[2] - p[0];
  const float det = e1.x * e2.y - e2.x * e1.y;
  if (!(det > 1e-8f)) return;
  const float dzdx = (e1.z * e2.y - e2.z * e1.y) / det;
  const float dzdy = (e2.z * e1.x - e1.z * e2.x) / det;
  // Edge functions as distances in cells, positive inside.
  struct Edge {
    float a, b, c;  // a x + b y + c
  };
  Edge edges[4];
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int i = 0; i < count; ++i) {
    const glm::vec3& s = p[i];
    const glm::vec3& t = p[(i + 1) % count];
    const float len = std::hypot(t.x - s.x, t.y - s.y);
    if (len < 1e-6f) return;
    edges[i] = {-(t.y - s.y) / len, (t.x - s.x) / len, 0.0f};
    edges[i].c = -(edges[i].a * s.x + edges[i].b * s.y);
    minX = std::min(minX, s.x);
    maxX = std::max(maxX, s.x);
    minY = std::min(minY, s.y);
    maxY = std::max(maxY, s.y);
  }
  const auto fk = static_cast<float>(k_);
  const int x0 = std::max(0, static_cast<int>(std::floor(minX / fk)));
  const int x1 = std::min(w_ - 1, static_cast<int>(std::floor(maxX / fk)));
  const int y0 = std::max(0, static_cast<int>(std::floor(minY / fk)));
  const int y1 = std::min(h_ - 1, static_cast<int>(std::floor(maxY / fk)));
  const float span = fk - 1.0f;  // from the first pixel centre in a cell to the last
  for (int y = y0; y <= y1; ++y) {
    const float cy = static_cast<float>(y * k_) + 0.5f;
    // The cells of this row that may touch the polygon: each edge's test is linear along the
    // row, so solve it for x, widened by a cell against rounding; the exact test below decides.
    int xs = x0, xe = x1;
    for (int i = 0; i < count && xs <= xe; ++i) {
      const Edge& e = edges[i];
      const float slope = e.a * fk;  // per cell
      const float hi0 = e.a * 0.5f + e.b * cy + e.c + std::max(e.a, 0.0f) * span +
                        std::max(e.b, 0.0f) * span;  // the most inside value at x = 0
      const float need = -kEdgeMargin - hi0;         // hi0 + slope x must reach this
      if (std::abs(slope) < 1e-6f) continue;         // nearly flat along the row: test each cell
      const float at = std::clamp(need / slope, -2.0f, static_cast<float>(w_) + 2.0f);
      if (slope > 0.0f) {
        xs = std::max(xs, static_cast<int>(std::floor(at)) - 1);
      } else {
        xe = std::min(xe, static_cast<int>(std::ceil(at)) + 1);
      }
    }
    for (int x = xs; x <= xe; ++x) {
      const size_t cell = static_cast<size_t>(y) * w_ + x;
      // The cell's pixels that exist (the last row and column of cells may be cut).
      const int nx = std::min(k_, viewW_ - x * k_), ny = std::min(k_, viewH_ - y * k_);
      const float cx = static_cast<float>(x * k_) + 0.5f;
      // Already covered at least as near as this polygon comes in the cell: nothing to add.
      const float z = p[0].z + dzdx * (cx - p[0].x) + dzdy * (cy - p[0].y);
      if (depth_[cell] <= z + std::min(dzdx, 0.0f) * span + std::min(dzdy, 0.0f) * span) continue;
      bool all = true, none = false;
      int crossing[4];  // the edges that do not clear every centre of the cell
      int crossings = 0;
      for (int i = 0; i < count; ++i) {
        const Edge& e = edges[i];
        const float at = e.a * cx + e.b * cy + e.c;
        const float lo = at + std::min(e.a, 0.0f) * span + std::min(e.b, 0.0f) * span;
        const float hi = at + std::max(e.a, 0.0f) * span + std::max(e.b, 0.0f) * span;
        if (hi < -kEdgeMargin) none = true;
        if (lo < kEdgeMargin) {
          all = false;
          crossing[crossings++] = i;
        }
      }
      if (none) continue;
      const uint64_t full = nx * ny >= 64 ? ~0ull : (1ull << (nx * ny)) - 1;
      uint64_t bits = 0;
      if (all) {
        bits = full;
      } else {
        for (int j = 0; j < ny; ++j) {
          for (int i = 0; i < nx; ++i) {
            const float px = cx + static_cast<float>(i), py = cy + static_cast<float>(j);
            bool inside = true;
            for (int n = 0; n < crossings && inside; ++n) {
              const Edge& e = edges[crossing[n]];
              inside = e.a * px + e.b * py + e.c >= kEdgeMargin;
            }
            if (inside) bits |= 1ull << (j * nx + i);
          }
        }
        if (bits == 0) continue;
      }
      // The farthest depth of this polygon over the cell's pixel centres.
      const float farthest = z + std::max(dzdx, 0.0f) * span + std::max(dzdy, 0.0f) * span;
      if (bits == full) {
        depth_[cell] = std::min(depth_[cell], farthest);
        continue;
      }
      partial_[cell] = mask_[cell] ? std::max(partial_[cell], farthest) : farthest;
      mask_[cell] |= bits;
      if (mask_[cell] == full) {
        depth_[cell] = std::min(depth_[cell], partial_[cell]);
        mask_[cell] = 0;
      }
    }
  }
}

bool OcclusionBuffer::Hides(const Bounds& box) const {
  if (depth_.empty()) return false;
  float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f, nearest = 1e30f;
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                           i & 4 ? box.max.z : box.min.z);
    const glm::vec4 p = viewProj_ * glm::vec4(corner, 1.0f);
    if (p.z + p.w < 0.0f || p.w <= 1e-6f) return false;  // reaches the camera: assume seen
    const glm::vec3 ndc = glm::vec3(p) / p.w;
    minX = std::min(minX, ndc.x);
    maxX = std::max(maxX, ndc.x);
    minY = std::min(minY, ndc.y);
    maxY = std::max(maxY, ndc.y);
    nearest = std::min(nearest, ndc.z * 0.5f + 0.5f);
  }
  // Cells holding any pixel the box's screen rectangle could reach.
  const auto cells = [&](float ndc, int pixels) {
    return static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * static_cast<float>(pixels))) / k_;
  };
  const int x0 = std::max(0, cells(minX, viewW_) - 1);
  const int x1 = std::min(w_ - 1, cells(maxX, viewW_) + 1);
  const int y0 = std::max(0, cells(minY, viewH_) - 1);
  const int y1 = std::min(h_ - 1, cells(maxY, viewH_) + 1);
  if (cells(maxX, viewW_) < 0 || cells(minX, viewW_) >= w_ || cells(maxY, viewH_) < 0 ||
      cells(minY, viewH_) >= h_) {
    return false;  // off screen: the frustum test decides
  }
  const float limit = nearest - kDepthMargin;
  for (int y = y0; y <= y1; ++y) {
    const float* row = &depth_[static_cast<size_t>(y) * w_];
    for (int x = x0; x <= x1; ++x) {
      if (!(row[x] < limit)) return false;
    }
  }
  return true;
}

}  // namespace engine
