/*
 * Finds paths across polygons by searching over portals, the crossings from one polygon into the
 * next. Build flattens the outlines and portals into arrays read through offset tables; Search
 * runs A* on them, with each portal as a node placed at its midpoint, and StringPull turns a list
 * of portals into the corners of a taut line. Build has to come first, and it clears the grid that
 * BuildLocator makes. Search keeps its marks, heap and distances in members, so two searches on
 * one graph must not overlap.
 */
#include "engine/nav/NavGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// Twice the signed area of triangle a, b, c seen from above (the library's sign).
float Area2(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  // Positive when c lies toward +x of a line running along +z: a (0,0), b (0,1), c (1,0) in x,z
  // gives 1.
  return (c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z);
}

bool Same(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  // Compares squared lengths, so points less than 1/16384 of a unit apart count as one.
  return glm::dot(d, d) < (1.0f / 16384.0f) * (1.0f / 16384.0f);
}

float SegmentDistanceSq2D(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
  const glm::vec2 ab = b - a;
  const float len = glm::dot(ab, ab);
  // A segment of zero length keeps t at 0, which avoids dividing by zero and measures to a.
  float t = len > 0.0f ? glm::dot(p - a, ab) / len : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const glm::vec2 d = a + ab * t - p;
  return glm::dot(d, d);
}

}  // namespace

void NavGraph::Build(const std::vector<std::vector<glm::vec3>>& outlines,
                     std::vector<Portal> portals) {
  const auto polys = static_cast<int>(outlines.size());
  outline_.clear();
  // Polygon i owns the vertices from outlineFirst_[i] up to, not including, outlineFirst_[i + 1];
  // the extra last entry closes the final range.
  outlineFirst_.assign(1, 0);
  for (const std::vector<glm::vec3>& o : outlines) {
    for (const glm::vec3& v : o) outline_.emplace_back(v.x, v.z);
    outlineFirst_.push_back(static_cast<int>(outline_.size()));
  }
  // The polygon numbers index the tables below unchecked, so portals with an end out of range have
  // to go first; a portal back into its own polygon goes too.
  std::erase_if(portals, [polys](const Portal& p) {
    return p.from < 0 || p.from >= polys || p.to < 0 || p.to >= polys || p.from == p.to;
  });
  // Puts each polygon's outgoing portals side by side. Portal numbers used by Search and
  // StringPull refer to this sorted list, not to the caller's order.
  std::stable_sort(portals.begin(), portals.end(),
                   [](const Portal& a, const Portal& b) { return a.from < b.from; });
  portals_ = std::move(portals);
  firstPortal_.assign(static_cast<size_t>(polys) + 1, 0);
  // Counts are stored one slot late, then summed into start offsets. With three polygons and
  // portals from 0, 0 and 2, the counts 0,2,0,1 become 0,2,2,3, so polygon 1 has the empty range 2
  // to 2.
  for (const Portal& p : portals_) ++firstPortal_[static_cast<size_t>(p.from) + 1];
  for (size_t i = 1; i < firstPortal_.size(); ++i) firstPortal_[i] += firstPortal_[i - 1];
  mid_.clear();
  enters_.clear();
  mid_.reserve(portals_.size() + 1);
  enters_.reserve(portals_.size());
  for (const Portal& p : portals_) {
    mid_.push_back((p.left + p.right) * 0.5f);
    enters_.push_back(p.to);
  }
  // One slot past the portals is the goal node; Search writes the goal position there. enters_ has
  // no such slot, so it must not be read for the goal.
  mid_.emplace_back(0.0f);
  edgeFirst_.assign(1, 0);
  edges_.clear();
  for (const Portal& p : portals_) {
    // edgeFirst_ has one entry more than the portals finished so far, so n is the number of the
    // current portal p.
    const size_t n = edgeFirst_.size() - 1;
    for (int m = firstPortal_[static_cast<size_t>(p.to)];
         m < firstPortal_[static_cast<size_t>(p.to) + 1]; ++m) {
      // A portal leading straight back to the polygon just left is no useful step, so it gets no
      // edge.
      if (portals_[static_cast<size_t>(m)].to == p.from) continue;
      edges_.push_back({m, glm::distance(mid_[n], mid_[static_cast<size_t>(m)])});
    }
    edgeFirst_.push_back(static_cast<uint32_t>(edges_.size()));
  }
  // Marks start at 0 and the first search has number 1, so no node looks visited at first.
  nodes_.assign(portals_.size() + 1, Node{kInfinity, -1, 0});
  open_.clear();
  open_.reserve(2 * portals_.size() + 1);
  polySeen_.assign(static_cast<size_t>(polys), 0);
  polyDistance_.assign(static_cast<size_t>(polys), 0.0f);
  search_ = 0;
  polyBounds_.clear();
  cellFirst_.assign(1, 0);
  cellPolygons_.clear();
  gridWidth_ = gridHeight_ = 0;
}

// Sifts up in a min-heap with four children per entry: entries 5 to 8 have parent 1. Parents move
// down into the gap, and the item is written once at the end.
inline void NavGraph::PushOpen(Open item) {
  size_t i = open_.size();
  open_.push_back(item);
  Open* heap = open_.data();
  while (i > 0) {
    const size_t parent = (i - 1) / 4;
    if (heap[parent].estimate <= item.estimate) break;
    heap[i] = heap[parent];
    i = parent;
  }
  heap[i] = item;
}

// Needs a heap that is not empty. The last entry fills the gap left at the top and sinks below any
// child with a smaller estimate.
inline NavGraph::Open NavGraph::PopOpen() {
  Open* heap = open_.data();
  const Open top = heap[0];
  const Open last = open_.back();
  open_.pop_back();
  const size_t n = open_.size();
  if (n == 0) return top;
  size_t i = 0;
  for (;;) {
    const size_t first = 4 * i + 1;
    if (first >= n) break;
    size_t best = first;
    if (first + 4 <= n) {  // four children: pick without branches on the keys
      const size_t a = first + (heap[first + 1].estimate < heap[first].estimate ? 1 : 0);
      const size_t b = first + 2 + (heap[first + 3].estimate < heap[first + 2].estimate ? 1 : 0);
      best = heap[b].estimate < heap[a].estimate ? b : a;
    } else {
      for (size_t c = first + 1; c < n; ++c) {
        if (heap[c].estimate < heap[best].estimate) best = c;
      }
    }
    if (heap[best].estimate >= last.estimate) break;
    heap[i] = heap[best];
    i = best;
  }
  heap[i] = last;
  return top;
}

// Records a cheaper way to a node and queues it. A mark of twice the search number means open, one
// more means expanded: in search 3 these are 6 and 7, and any older mark reads as unvisited, so
// nodes need no reset between searches. An improved node is queued again, and its older entry
// stays behind for Search to skip.
inline void NavGraph::Reach(int node, int parent, float cost, const glm::vec3& goalPos) {
  Node& n = nodes_[static_cast<size_t>(node)];
  const uint32_t open = search_ * 2;
  if (n.mark == open + 1 || (n.mark == open && cost >= n.cost)) return;
  n.mark = open;
  n.cost = cost;
  n.parent = parent;
  const float estimate = kEstimateWeight * glm::distance(mid_[static_cast<size_t>(node)], goalPos);
  const Open item{cost + estimate, node};
  if (item.estimate < held_.estimate) {  // the newest best is held out of the heap
    if (held_.node >= 0) PushOpen(held_);
    held_ = item;
  } else {
    PushOpen(item);
  }
}

inline NavGraph::Open NavGraph::TakeNearest() {
  // The held item is not always the best, since after it is taken the next one reached fills the
  // place whatever the heap contains. Hence the comparison with the heap's top.
  if (held_.node >= 0 && (open_.empty() || held_.estimate <= open_[0].estimate)) {
    const Open item = held_;
    held_ = {kInfinity, -1};
    return item;
  }
  return PopOpen();
}

// Returns false only for a polygon number out of range. When the goal can't be reached it still
// returns true, with a path to the reached polygon nearest `target` and without setting `reached`.
bool NavGraph::Search(int startPoly, const glm::vec3& startPos, int goalPoly,
                      const glm::vec3& goalPos, const glm::vec3& target, Path& out) {
  out.Clear();
  const int polys = polygonCount();
  if (startPoly < 0 || startPoly >= polys || goalPoly < 0 || goalPoly >= polys) return false;
  out.polygons.push_back(startPoly);
  if (startPoly == goalPoly) {
    out.reached = true;
    return true;
  }
  if (++search_ >= 0x7fffffffu) {  // the marks would wrap: forget every old one once
    for (Node& n : nodes_) n.mark = 0;
    std::fill(polySeen_.begin(), polySeen_.end(), 0u);
    search_ = 1;
  }
  open_.clear();
  held_ = {kInfinity, -1};
  const int goal = portalCount();
  mid_[static_cast<size_t>(goal)] = goalPos;
  // The start is not a node; its portals are seeded with parent -1, which is where Trace stops.
  for (int m = firstPortal_[static_cast<size_t>(startPoly)];
       m < firstPortal_[static_cast<size_t>(startPoly) + 1]; ++m) {
    Reach(m, -1, glm::distance(startPos, mid_[static_cast<size_t>(m)]), goalPos);
  }
  const uint32_t expanded = search_ * 2 + 1;
  while (held_.node >= 0 || !open_.empty()) {
    const int n = TakeNearest().node;
    // Ends when the goal is taken from the queue, not when it is first reached, because a cheaper
    // way in may still be waiting.
    if (n == goal) {
      Trace(startPoly, nodes_[static_cast<size_t>(goal)].parent, out);
      out.reached = true;
      return true;
    }
    Node& node = nodes_[static_cast<size_t>(n)];
    if (node.mark == expanded) continue;  // a costlier copy of a node already expanded
    node.mark = expanded;
    const auto ni = static_cast<size_t>(n);
    // From a portal into the goal polygon the only step is to the goal itself.
    if (enters_[ni] == goalPoly) {
      Reach(goal, n, node.cost + glm::distance(mid_[ni], goalPos), goalPos);
      continue;
    }
    const float cost = node.cost;
    const Edge* e = edges_.data() + edgeFirst_[ni];
    const Edge* end = edges_.data() + edgeFirst_[ni + 1];
    for (; e != end; ++e) Reach(e->node, n, cost + e->cost, goalPos);
  }
  // Everything reachable has been expanded, each portal at its lowest cost.
  Trace(startPoly, NearestReached(startPoly, target), out);
  return true;
}

// Picks the expanded portal whose polygon lies closest to `target`, or -1 when the start polygon
// is as good. Several portals can enter one polygon, so its distance is worked out once per
// search, with polySeen_ holding the search number.
int NavGraph::NearestReached(int startPoly, const glm::vec3& target) {
  int best = -1;
  int bestPoly = startPoly;
  float bestDist = DistanceToPolygon(startPoly, target);
  for (int n = 0; n < portalCount(); ++n) {
    const Node& node = nodes_[static_cast<size_t>(n)];
    if (node.mark != search_ * 2 + 1) continue;
    const int poly = enters_[static_cast<size_t>(n)];
    if (poly == startPoly) continue;
    const auto pi = static_cast<size_t>(poly);
    if (polySeen_[pi] != search_) {
      polySeen_[pi] = search_;
      polyDistance_[pi] = DistanceToPolygon(poly, target);
    }
    const float d = polyDistance_[pi];
    // A polygon must be nearer by more than 0.0001 to win, so rounding doesn't decide between near
    // ties: 1.99995 does not beat 2. Within the winning polygon the cheaper portal is taken.
    if (d < bestDist - 1e-4f) {
      bestDist = d;
      bestPoly = poly;
      best = n;
    } else if (poly == bestPoly && best >= 0 &&
               node.cost < nodes_[static_cast<size_t>(best)].cost) {
      best = n;
    }
  }
  return best;
}

// Follows parents back from `last`, then reverses. If 7 has parent 4 and 4 has -1, the portals are
// 4, 7 and the polygons are the start and the two they enter. A `last` of -1 leaves just the start
// polygon.
void NavGraph::Trace(int startPoly, int last, Path& out) const {
  out.polygons.assign(1, startPoly);
  out.portals.clear();
  for (int n = last; n >= 0; n = nodes_[static_cast<size_t>(n)].parent) out.portals.push_back(n);
  std::reverse(out.portals.begin(), out.portals.end());
  for (int n : out.portals) out.polygons.push_back(enters_[static_cast<size_t>(n)]);
}

// Distance seen from above, 0 inside; height is ignored. An outline without vertices gives
// infinity.
float NavGraph::DistanceToPolygon(int poly, const glm::vec3& p) const {
  const int first = outlineFirst_[static_cast<size_t>(poly)];
  const int end = outlineFirst_[static_cast<size_t>(poly) + 1];
  const glm::vec2 q(p.x, p.z);
  bool inside = false;
  float best = kInfinity;
  for (int i = first, j = end - 1; i < end; j = i++) {
    const glm::vec2& a = outline_[static_cast<size_t>(i)];
    const glm::vec2& b = outline_[static_cast<size_t>(j)];
    // Flips `inside` for each edge crossed by a ray toward +x. The first test requires ends on
    // different sides in z, so the divisor is never zero.
    if (((a.y > q.y) != (b.y > q.y)) && (q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)) {
      inside = !inside;
    }
    best = std::min(best, SegmentDistanceSq2D(q, a, b));
  }
  return inside ? 0.0f : std::sqrt(best);
}

bool NavGraph::Contains(int poly, const glm::vec3& p) const {
  const int first = outlineFirst_[static_cast<size_t>(poly)];
  const int end = outlineFirst_[static_cast<size_t>(poly) + 1];
  bool inside = false;
  for (int i = first, j = end - 1; i < end; j = i++) {
    const glm::vec2& a = outline_[static_cast<size_t>(i)];
    const glm::vec2& b = outline_[static_cast<size_t>(j)];
    if (((a.y > p.z) != (b.y > p.z)) && (p.x < (b.x - a.x) * (p.z - a.y) / (b.y - a.y) + a.x)) {
      inside = !inside;
    }
  }
  return inside;
}

// `order` gives each polygon's rank. Polygons with a negative or absent rank, or no vertices, are
// left out and keep inverted infinite bounds that contain no point.
void NavGraph::BuildLocator(const std::vector<int>& order) {
  polyBounds_.assign(static_cast<size_t>(polygonCount()),
                     glm::vec4(kInfinity, kInfinity, -kInfinity, -kInfinity));
  cellFirst_.assign(1, 0);
  cellPolygons_.clear();
  gridWidth_ = gridHeight_ = 0;
  std::vector<int> listed;
  glm::vec2 lo(kInfinity);
  glm::vec2 hi(-kInfinity);
  for (int p = 0; p < polygonCount(); ++p) {
    const auto pi = static_cast<size_t>(p);
    if (pi >= order.size() || order[pi] < 0 || outlineFirst_[pi] == outlineFirst_[pi + 1]) continue;
    glm::vec4& b = polyBounds_[pi];
    for (int i = outlineFirst_[pi]; i < outlineFirst_[pi + 1]; ++i) {
      const glm::vec2& v = outline_[static_cast<size_t>(i)];
      b = {std::min(b.x, v.x), std::min(b.y, v.y), std::max(b.z, v.x), std::max(b.w, v.y)};
    }
    lo = glm::min(lo, glm::vec2(b.x, b.y));
    hi = glm::max(hi, glm::vec2(b.z, b.w));
    listed.push_back(p);
  }
  if (listed.empty()) return;
  // Cells about the size of an average polygon's share of the area: a few candidates each.
  const glm::vec2 size = glm::max(hi - lo, glm::vec2(1e-3f));
  // For example, 100 polygons over 40 by 10 units give cells of 2 and a grid of 21 by 6. The lower
  // limits keep the cell size above zero for flat or tiny areas.
  cellSize_ = std::max(0.25f, std::sqrt(size.x * size.y / static_cast<float>(listed.size())));
  gridMin_ = lo;
  gridWidth_ = static_cast<int>(size.x / cellSize_) + 1;
  gridHeight_ = static_cast<int>(size.y / cellSize_) + 1;
  std::stable_sort(listed.begin(), listed.end(), [&order](int a, int b) {
    return order[static_cast<size_t>(a)] < order[static_cast<size_t>(b)];
  });
  // Visits each cell that a bounding box touches. Counting and filling both go through it, so the
  // two passes agree on the cells.
  auto cells = [this](const glm::vec4& b, auto&& visit) {
    const int x0 = std::clamp(static_cast<int>((b.x - gridMin_.x) / cellSize_), 0, gridWidth_ - 1);
    const int z0 = std::clamp(static_cast<int>((b.y - gridMin_.y) / cellSize_), 0, gridHeight_ - 1);
    const int x1 = std::clamp(static_cast<int>((b.z - gridMin_.x) / cellSize_), 0, gridWidth_ - 1);
    const int z1 = std::clamp(static_cast<int>((b.w - gridMin_.y) / cellSize_), 0, gridHeight_ - 1);
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x)
        visit(static_cast<size_t>(z) * static_cast<size_t>(gridWidth_) + static_cast<size_t>(x));
    }
  };
  const size_t cellCount = static_cast<size_t>(gridWidth_) * static_cast<size_t>(gridHeight_);
  cellFirst_.assign(cellCount + 1, 0);
  for (int p : listed) {
    cells(polyBounds_[static_cast<size_t>(p)], [this](size_t c) { ++cellFirst_[c + 1]; });
  }
  for (size_t c = 1; c <= cellCount; ++c) cellFirst_[c] += cellFirst_[c - 1];
  cellPolygons_.resize(cellFirst_[cellCount]);
  // Write positions are a copy, because cellFirst_ must keep the start of each cell's list.
  std::vector<uint32_t> fill(cellFirst_.begin(), cellFirst_.end() - 1);
  for (int p : listed) {  // in rank order, so every cell's list is too
    cells(polyBounds_[static_cast<size_t>(p)], [&](size_t c) { cellPolygons_[fill[c]++] = p; });
  }
}

// Funnel algorithm: from the apex, left and right bound the directions that pass through every
// portal so far. When one side crosses the other, the crossed end becomes a corner and the new
// apex.
void NavGraph::StringPull(const glm::vec3& start, const glm::vec3& goal,
                          const std::vector<int>& portals, std::vector<glm::vec3>& corners) const {
  corners.clear();
  corners.reserve(portals.size() + 2);
  corners.push_back(start);
  auto add = [&corners](const glm::vec3& p) {
    if (!Same(corners.back(), p)) corners.push_back(p);
  };
  glm::vec3 apex = start;
  glm::vec3 left = start;
  glm::vec3 right = start;
  int apexIndex = 0;
  int leftIndex = 0;
  int rightIndex = 0;
  const auto count = static_cast<int>(portals.size());
  // The extra last round treats the goal as a portal of zero width.
  for (int i = 0; i <= count; ++i) {
    const Portal* p =
        i < count ? &portals_[static_cast<size_t>(portals[static_cast<size_t>(i)])] : nullptr;
    const glm::vec3& l = p ? p->left : goal;
    const glm::vec3& r = p ? p->right : goal;
    // Here the portal's ends could point in opposite directions from the apex and give no usable
    // funnel.
    if (i == 0 && p &&
        SegmentDistanceSq2D({apex.x, apex.z}, {l.x, l.z}, {r.x, r.z}) < 0.001f * 0.001f) {
      continue;  // the start lies on the first portal
    }
    if (Area2(apex, right, r) <= 0.0f) {
      if (Same(apex, right) || Area2(apex, left, r) > 0.0f) {
        right = r;  // the funnel narrows on the right
        rightIndex = i;
      } else {
        // The right side crossed over the left: the left end is a corner; restart from it.
        apex = left;
        apexIndex = leftIndex;
        add(apex);
        right = left = apex;
        rightIndex = leftIndex = apexIndex;
        // Goes back to the portal that gave the corner; the loop then resumes at the one after it,
        // as later portals were judged from the old apex.
        i = apexIndex;
        continue;
      }
    }
    // Mirror of the right side, with the signs reversed.
    if (Area2(apex, left, l) >= 0.0f) {
      if (Same(apex, left) || Area2(apex, right, l) < 0.0f) {
        left = l;
        leftIndex = i;
      } else {
        apex = right;
        apexIndex = rightIndex;
        add(apex);
        right = left = apex;
        rightIndex = leftIndex = apexIndex;
        i = apexIndex;
        continue;
      }
    }
  }
  // Going through `add` keeps a goal that coincides with the last corner from appearing twice.
  add(goal);
}

}  // namespace engine
