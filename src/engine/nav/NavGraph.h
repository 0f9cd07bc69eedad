#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

/// The polygons of a navigation mesh and the portals (shared edges) between them, in flat
/// arrays, with the path search NavMesh runs over them. Built once after the mesh.
///
/// The search is A* over portals entered in one direction: a step costs the distance between
/// the midpoints of two portals of the same polygon (from the start point, to the goal point at
/// the ends), the estimate is the straight distance to the goal, weighted by kEstimateWeight. Node
/// arrays are stamped with a search number, so a search neither clears nor allocates once the
/// arrays have grown. Locate finds the polygon under a point through a grid over the outlines.
/// Not thread-safe: one search at a time.
class NavGraph {
 public:
  /// Weight of the distance-to-goal estimate. Above 1 the search heads for the goal and
  /// expands under half the portals an exact search would on the large test level; the funnel
  /// straightens the corridor it finds (corner paths there come out no longer on average, and
  /// within 3% of the exact search's in a tight maze). Higher weights search less but detour
  /// more in mazes (1.5: 8% in the same maze).
  static constexpr float kEstimateWeight = 1.3f;

  /// An edge shared by polygons `from` and `to`, crossed from `from` into `to`. Walking along
  /// +z into `to`, `right` is the end with the larger x (the library's funnel convention).
  struct Portal {
    int from = 0;
    int to = 0;
    glm::vec3 left{0.0f};
    glm::vec3 right{0.0f};
  };

  /// Polygons, portals crossed between them, and whether the goal polygon was reached.
  struct Path {
    std::vector<int> polygons;  ///< the start polygon first
    std::vector<int> portals;   ///< one fewer than `polygons`: portal i leads into polygon i + 1
    bool reached = false;
    void Clear() {
      polygons.clear();
      portals.clear();
      reached = false;
    }
  };

  /// Replaces the graph. `outlines[p]` is polygon p's convex outline (its x and z are used);
  /// each shared edge is listed twice, once per direction. Portals naming a polygon outside
  /// `outlines` are dropped.
  void Build(const std::vector<std::vector<glm::vec3>>& outlines, std::vector<Portal> portals);
  int polygonCount() const { return static_cast<int>(outlineFirst_.size()) - 1; }
  int portalCount() const { return static_cast<int>(portals_.size()); }
  const Portal& portal(int i) const { return portals_[static_cast<size_t>(i)]; }

  /// Cheapest portal path from `startPos` in `startPoly` to `goalPos` in `goalPoly`. When the
  /// goal polygon cannot be reached, the path leads to the reachable polygon that comes nearest
  /// `target` horizontally (the start polygon if none comes nearer) and `reached` is false.
  /// False (and `out` empty) when either polygon is not in the graph.
  bool Search(int startPoly, const glm::vec3& startPos, int goalPoly, const glm::vec3& goalPos,
              const glm::vec3& target, Path& out);

  /// Corner points of the taut path from `start` to `goal` through `portals` (indices, in the
  /// order crossed), both ends included; a corner repeating the previous one is left out.
  void StringPull(const glm::vec3& start, const glm::vec3& goal, const std::vector<int>& portals,
                  std::vector<glm::vec3>& corners) const;

  /// Horizontal distance from `p` to polygon `poly` (0 inside it).
  float DistanceToPolygon(int poly, const glm::vec3& p) const;

  /// Whether polygon `poly`'s outline contains `p` horizontally (the library's crossing test,
  /// so points on an edge count for the same polygons as there).
  bool Contains(int poly, const glm::vec3& p) const;

  /// Prepares Locate: a uniform grid over the outlines. `order[p]` ranks polygon p among the
  /// polygons containing one point (lower is tried first); a negative rank leaves p out.
  void BuildLocator(const std::vector<int>& order);

  /// The first polygon, in the locator's order, that contains `p` horizontally and that
  /// `accept(poly)` takes; -1 when none does (or BuildLocator was not called).
  template <typename Accept>
  int Locate(const glm::vec3& p, Accept&& accept) const {
    const float fx = (p.x - gridMin_.x) / cellSize_;
    const float fz = (p.z - gridMin_.y) / cellSize_;
    if (!(fx >= 0.0f && fz >= 0.0f && fx < static_cast<float>(gridWidth_) &&
          fz < static_cast<float>(gridHeight_))) {
      return -1;
    }
    const auto cell = static_cast<size_t>(static_cast<int>(fz)) * static_cast<size_t>(gridWidth_) +
                      static_cast<size_t>(static_cast<int>(fx));
    for (uint32_t i = cellFirst_[cell]; i < cellFirst_[cell + 1]; ++i) {
      const int poly = cellPolygons_[i];
      const glm::vec4& b = polyBounds_[static_cast<size_t>(poly)];
      if (p.x < b.x || p.z < b.y || p.x > b.z || p.z > b.w) continue;
      if (Contains(poly, p) && accept(poly)) return poly;
    }
    return -1;
  }

 private:
  /// A step of the search: entering portal `node` after the portal it leaves from, at `cost`
  /// (the distance between the two midpoints). Precomputed per portal, contiguous.
  struct Edge {
    int node;
    float cost;
  };
  /// Search state of a portal; `mark` is 2 × search + 1 once expanded, 2 × search while open.
  struct Node {
    float cost;
    int parent;  ///< portal entered before this one; -1 from the start point
    uint32_t mark;
  };
  struct Open {
    float estimate;
    int node;
  };

  void Reach(int node, int parent, float cost, const glm::vec3& goalPos);
  void PushOpen(Open item);
  Open PopOpen();
  /// The open entry of least estimate, `held_` or the heap's top.
  Open TakeNearest();
  void Trace(int startPoly, int last, Path& out) const;
  int NearestReached(int startPoly, const glm::vec3& target);

  std::vector<Portal> portals_;      ///< sorted by `from`
  std::vector<glm::vec3> mid_;       ///< per portal; one extra slot for the goal point
  std::vector<int> enters_;          ///< polygon each portal leads into
  std::vector<uint32_t> edgeFirst_;  ///< steps after portal n: [edgeFirst_[n], [n + 1])
  std::vector<Edge> edges_;          ///< never back into the polygon just left
  std::vector<int> firstPortal_;     ///< portals leaving polygon p: [firstPortal_[p], [p + 1])
  std::vector<int> outlineFirst_;    ///< outline of polygon p: [outlineFirst_[p], [p + 1])
  std::vector<glm::vec2> outline_;   ///< x, z
  std::vector<Node> nodes_;          ///< per portal, plus the goal
  std::vector<Open> open_;           ///< 4-ary min-heap on `estimate`
  /// An open entry kept out of the heap: the step toward the goal is usually the next one
  /// expanded, and then costs neither a push nor a pop. Node -1: none.
  Open held_{0.0f, -1};
  std::vector<uint32_t> polySeen_;   ///< search stamp of `polyDistance_`
  std::vector<float> polyDistance_;  ///< distance to the target, in the nearest-polygon pass
  uint32_t search_ = 0;

  // Locator: polygons whose bounds touch cell (x, z) are cellPolygons_[cellFirst_[z × width + x]
  // up to the next cell's first], in rank order.
  std::vector<glm::vec4> polyBounds_;  ///< min x, min z, max x, max z
  std::vector<uint32_t> cellFirst_ = {0};
  std::vector<int> cellPolygons_;
  glm::vec2 gridMin_{0.0f};
  float cellSize_ = 1.0f;
  int gridWidth_ = 0;
  int gridHeight_ = 0;
};

}  // namespace engine
