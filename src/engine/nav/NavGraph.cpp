#include "engine/nav/NavGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// Twice the signed area of triangle a, b, c seen from above (the library's sign).
float Area2(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  return (c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z);
}

bool Same(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d) < (1.0f / 16384.0f) * (1.0f / 16384.0f);
}

float SegmentDistanceSq2D(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
  const glm::vec2 ab = b - a;
  const float len = glm::dot(ab, ab);
  float t = len > 0.0f ? glm::dot(p - a, ab) / len : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const glm::vec2 d = a + ab * t - p;
  return glm::dot(d, d);
}

/// Orders the open list as a min-heap through the standard max-heap functions.
struct Nearer {
  template <typename Open>
  bool operator()(const Open& a, const Open& b) const {
    return a.estimate > b.estimate;
  }
};

}  // namespace

void NavGraph::Build(const std::vector<std::vector<glm::vec3>>& outlines,
                     std::vector<Portal> portals) {
  const auto polys = static_cast<int>(outlines.size());
  outline_.clear();
  outlineFirst_.assign(1, 0);
  for (const std::vector<glm::vec3>& o : outlines) {
    for (const glm::vec3& v : o) outline_.emplace_back(v.x, v.z);
    outlineFirst_.push_back(static_cast<int>(outline_.size()));
  }
  std::erase_if(portals, [polys](const Portal& p) {
    return p.from < 0 || p.from >= polys || p.to < 0 || p.to >= polys || p.from == p.to;
  });
  std::stable_sort(portals.begin(), portals.end(),
                   [](const Portal& a, const Portal& b) { return a.from < b.from; });
  portals_ = std::move(portals);
  firstPortal_.assign(static_cast<size_t>(polys) + 1, 0);
  for (const Portal& p : portals_) ++firstPortal_[static_cast<size_t>(p.from) + 1];
  for (size_t i = 1; i < firstPortal_.size(); ++i) firstPortal_[i] += firstPortal_[i - 1];
  steps_.clear();
  steps_.reserve(portals_.size() + 1);
  for (const Portal& p : portals_) steps_.push_back({(p.left + p.right) * 0.5f, p.to, p.from});
  steps_.push_back({glm::vec3(0.0f), -1, -1});
  nodes_.assign(portals_.size() + 1, Node{kInfinity, -1, 0});
  open_.clear();
  open_.reserve(portals_.size() + 1);
  polySeen_.assign(static_cast<size_t>(polys), 0);
  polyDistance_.assign(static_cast<size_t>(polys), 0.0f);
  search_ = 0;
}

inline void NavGraph::Reach(int node, int parent, float cost, const glm::vec3& goalPos) {
  Node& n = nodes_[static_cast<size_t>(node)];
  const uint32_t open = search_ * 2;
  if (n.mark == open + 1 || (n.mark == open && cost >= n.cost)) return;
  n.mark = open;
  n.cost = cost;
  n.parent = parent;
  const float estimate =
      kEstimateWeight * glm::distance(steps_[static_cast<size_t>(node)].mid, goalPos);
  open_.push_back({cost + estimate, node});
  std::push_heap(open_.begin(), open_.end(), Nearer{});
}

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
  const int goal = portalCount();
  steps_[static_cast<size_t>(goal)].mid = goalPos;
  for (int m = firstPortal_[static_cast<size_t>(startPoly)];
       m < firstPortal_[static_cast<size_t>(startPoly) + 1]; ++m) {
    Reach(m, -1, glm::distance(startPos, steps_[static_cast<size_t>(m)].mid), goalPos);
  }
  const uint32_t expanded = search_ * 2 + 1;
  while (!open_.empty()) {
    std::pop_heap(open_.begin(), open_.end(), Nearer{});
    const int n = open_.back().node;
    open_.pop_back();
    if (n == goal) {
      Trace(startPoly, nodes_[static_cast<size_t>(goal)].parent, out);
      out.reached = true;
      return true;
    }
    Node& node = nodes_[static_cast<size_t>(n)];
    if (node.mark == expanded) continue;  // a costlier copy of a node already expanded
    node.mark = expanded;
    const Step& p = steps_[static_cast<size_t>(n)];
    if (p.to == goalPoly) {
      Reach(goal, n, node.cost + glm::distance(p.mid, goalPos), goalPos);
      continue;
    }
    const int end = firstPortal_[static_cast<size_t>(p.to) + 1];
    for (int m = firstPortal_[static_cast<size_t>(p.to)]; m < end; ++m) {
      const Step& q = steps_[static_cast<size_t>(m)];
      if (q.to == p.from) continue;
      Reach(m, n, node.cost + glm::distance(p.mid, q.mid), goalPos);
    }
  }
  // Everything reachable has been expanded, each portal at its lowest cost.
  Trace(startPoly, NearestReached(startPoly, target), out);
  return true;
}

int NavGraph::NearestReached(int startPoly, const glm::vec3& target) {
  int best = -1;
  int bestPoly = startPoly;
  float bestDist = DistanceToPolygon(startPoly, target);
  for (int n = 0; n < portalCount(); ++n) {
    const Node& node = nodes_[static_cast<size_t>(n)];
    if (node.mark != search_ * 2 + 1) continue;
    const int poly = steps_[static_cast<size_t>(n)].to;
    if (poly == startPoly) continue;
    const auto pi = static_cast<size_t>(poly);
    if (polySeen_[pi] != search_) {
      polySeen_[pi] = search_;
      polyDistance_[pi] = DistanceToPolygon(poly, target);
    }
    const float d = polyDistance_[pi];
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

void NavGraph::Trace(int startPoly, int last, Path& out) const {
  out.polygons.assign(1, startPoly);
  out.portals.clear();
  for (int n = last; n >= 0; n = nodes_[static_cast<size_t>(n)].parent) out.portals.push_back(n);
  std::reverse(out.portals.begin(), out.portals.end());
  for (int n : out.portals) out.polygons.push_back(steps_[static_cast<size_t>(n)].to);
}

float NavGraph::DistanceToPolygon(int poly, const glm::vec3& p) const {
  const int first = outlineFirst_[static_cast<size_t>(poly)];
  const int end = outlineFirst_[static_cast<size_t>(poly) + 1];
  const glm::vec2 q(p.x, p.z);
  bool inside = false;
  float best = kInfinity;
  for (int i = first, j = end - 1; i < end; j = i++) {
    const glm::vec2& a = outline_[static_cast<size_t>(i)];
    const glm::vec2& b = outline_[static_cast<size_t>(j)];
    if (((a.y > q.y) != (b.y > q.y)) && (q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)) {
      inside = !inside;
    }
    best = std::min(best, SegmentDistanceSq2D(q, a, b));
  }
  return inside ? 0.0f : std::sqrt(best);
}

void NavGraph::StringPull(const glm::vec3& start, const glm::vec3& goal,
                          const std::vector<int>& portals, std::vector<glm::vec3>& corners) const {
  corners.clear();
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
  for (int i = 0; i <= count; ++i) {
    const Portal* p =
        i < count ? &portals_[static_cast<size_t>(portals[static_cast<size_t>(i)])] : nullptr;
    const glm::vec3& l = p ? p->left : goal;
    const glm::vec3& r = p ? p->right : goal;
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
        i = apexIndex;
        continue;
      }
    }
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
  add(goal);
}

}  // namespace engine
