#include <cmath>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "NavFixture.h"
#include "engine/nav/NavGraph.h"
#include "engine/nav/NavMesh.h"

namespace engine {
namespace {

/// A graph of 1 m square cells on y = 0: one polygon per open cell ('.'; '#' is solid), rows
/// along z, columns along x, portals between open cells that share a side.
struct Grid {
  std::vector<std::string> rows;
  NavGraph graph;
  std::vector<int> polygon;  ///< per cell, -1 when solid

  explicit Grid(std::vector<std::string> r) : rows(std::move(r)) {
    std::vector<std::vector<glm::vec3>> outlines;
    polygon.assign(rows.size() * rows[0].size(), -1);
    for (int z = 0; z < height(); ++z) {
      for (int x = 0; x < width(); ++x) {
        if (!Open(x, z)) continue;
        polygon[Cell(x, z)] = static_cast<int>(outlines.size());
        const auto fx = static_cast<float>(x);
        const auto fz = static_cast<float>(z);
        outlines.push_back({{fx, 0, fz}, {fx, 0, fz + 1}, {fx + 1, 0, fz + 1}, {fx + 1, 0, fz}});
      }
    }
    std::vector<NavGraph::Portal> portals;
    const int dx[4] = {1, -1, 0, 0};
    const int dz[4] = {0, 0, 1, -1};
    for (int z = 0; z < height(); ++z) {
      for (int x = 0; x < width(); ++x) {
        for (int k = 0; k < 4; ++k) {
          if (!Open(x, z) || !Open(x + dx[k], z + dz[k])) continue;
          // The shared side's ends; `right` has the larger x when walking along +z.
          const glm::vec3 c = Center(x, z);
          const glm::vec3 m = c + 0.5f * glm::vec3(dx[k], 0, dz[k]);
          const glm::vec3 side = 0.5f * glm::vec3(dz[k], 0, -dx[k]);
          NavGraph::Portal& p = portals.emplace_back();
          p.from = polygon[Cell(x, z)];
          p.to = polygon[Cell(x + dx[k], z + dz[k])];
          p.left = m - side;
          p.right = m + side;
        }
      }
    }
    graph.Build(outlines, portals);
  }
  int width() const { return static_cast<int>(rows[0].size()); }
  int height() const { return static_cast<int>(rows.size()); }
  size_t Cell(int x, int z) const { return static_cast<size_t>(z * width() + x); }
  bool Open(int x, int z) const {
    return x >= 0 && z >= 0 && x < width() && z < height() &&
           rows[static_cast<size_t>(z)][static_cast<size_t>(x)] == '.';
  }
  static glm::vec3 Center(int x, int z) { return {x + 0.5f, 0, z + 0.5f}; }
  /// On an open cell, or within 1 mm of one (corners touch solid cells).
  bool Walkable(const glm::vec3& p) const {
    for (float ex : {-1e-3f, 1e-3f}) {
      for (float ez : {-1e-3f, 1e-3f}) {
        if (Open(static_cast<int>(std::floor(p.x + ex)), static_cast<int>(std::floor(p.z + ez)))) {
          return true;
        }
      }
    }
    return false;
  }

  /// Reference: plain Dijkstra over the same portals and costs (no estimate), for comparison.
  std::vector<int> ReferencePortals(int start, const glm::vec3& from, int goal,
                                    const glm::vec3& to) const {
    const int n = graph.portalCount();
    auto mid = [this](int i) { return (graph.portal(i).left + graph.portal(i).right) * 0.5f; };
    std::vector<float> cost(static_cast<size_t>(n), std::numeric_limits<float>::infinity());
    std::vector<int> parent(static_cast<size_t>(n), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (int i = 0; i < n; ++i) {
      if (graph.portal(i).from != start) continue;
      cost[static_cast<size_t>(i)] = glm::distance(from, mid(i));
      open.push({cost[static_cast<size_t>(i)], i});
    }
    int best = -1;
    float bestCost = std::numeric_limits<float>::infinity();
    while (!open.empty()) {
      const auto [c, i] = open.top();
      open.pop();
      if (c > cost[static_cast<size_t>(i)]) continue;
      const NavGraph::Portal& p = graph.portal(i);
      if (p.to == goal) {
        if (c + glm::distance(mid(i), to) < bestCost) {
          bestCost = c + glm::distance(mid(i), to);
          best = i;
        }
        continue;
      }
      for (int j = 0; j < n; ++j) {
        const NavGraph::Portal& q = graph.portal(j);
        if (q.from != p.to || q.to == p.from) continue;
        const float d = c + glm::distance(mid(i), mid(j));
        if (d < cost[static_cast<size_t>(j)]) {
          cost[static_cast<size_t>(j)] = d;
          parent[static_cast<size_t>(j)] = i;
          open.push({d, j});
        }
      }
    }
    std::vector<int> out;
    for (int i = best; i >= 0; i = parent[static_cast<size_t>(i)]) out.insert(out.begin(), i);
    return out;
  }
};

/// The search's cost of a portal path: start, portal midpoints, goal.
float Cost(const NavGraph& graph, const glm::vec3& from, const std::vector<int>& portals,
           const glm::vec3& to) {
  std::vector<glm::vec3> points = {from};
  for (int i : portals) points.push_back((graph.portal(i).left + graph.portal(i).right) * 0.5f);
  points.push_back(to);
  float cost = 0;
  for (size_t i = 1; i < points.size(); ++i) cost += glm::distance(points[i - 1], points[i]);
  return cost;
}

float Length(const std::vector<glm::vec3>& corners) {
  float len = 0;
  for (size_t i = 1; i < corners.size(); ++i) len += glm::distance(corners[i - 1], corners[i]);
  return len;
}

TEST(NavGraphTest, CornerPathsAreAsShortAsTheReferenceSearchAndStayOnOpenCells) {
  const Grid g({
      "............",
      "..####......",
      "..#..#..#...",
      "..#..#..#.#.",
      ".....#..#.#.",
      "######..#.#.",
      "........#.#.",
      ".######.#.#.",
      "..........#.",
  });
  struct Case {
    int x0, z0, x1, z1;
  };
  const Case cases[] = {
      {0, 0, 11, 8},  // round the long walls
      {0, 8, 11, 0}, {3, 2, 9, 8},  {0, 6, 3, 3}, {4, 4, 6, 6},
      {9, 2, 7, 2},  {11, 8, 0, 0}, {6, 1, 6, 8}, {0, 0, 1, 0},  // neighbours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.z0 << " -> " << c.x1 << "," << c.z1);
    const glm::vec3 from = Grid::Center(c.x0, c.z0);
    const glm::vec3 to = Grid::Center(c.x1, c.z1);
    const int start = g.polygon[g.Cell(c.x0, c.z0)];
    const int goal = g.polygon[g.Cell(c.x1, c.z1)];
    NavGraph graph = g.graph;
    NavGraph::Path path;
    ASSERT_TRUE(graph.Search(start, from, goal, to, to, path));
    EXPECT_TRUE(path.reached);
    ASSERT_EQ(path.portals.size() + 1, path.polygons.size());
    EXPECT_EQ(path.polygons.front(), start);
    EXPECT_EQ(path.polygons.back(), goal);
    for (size_t i = 0; i < path.portals.size(); ++i) {
      EXPECT_EQ(graph.portal(path.portals[i]).from, path.polygons[i]);
      EXPECT_EQ(graph.portal(path.portals[i]).to, path.polygons[i + 1]);
    }
    std::vector<glm::vec3> corners;
    graph.StringPull(from, to, path.portals, corners);
    ASSERT_GE(corners.size(), 2u);
    EXPECT_EQ(corners.front(), from);
    EXPECT_EQ(corners.back(), to);
    for (size_t i = 1; i < corners.size(); ++i) {
      for (float t = 0; t <= 1.0f; t += 0.01f) {
        const glm::vec3 p = glm::mix(corners[i - 1], corners[i], t);
        ASSERT_TRUE(g.Walkable(p)) << "through solid at " << p.x << "," << p.z;
      }
    }
    // The weighted estimate costs at most its weight over the cheapest portal path; after the
    // funnel the corner path stays within 3% of the reference's in this maze.
    const std::vector<int> best = g.ReferencePortals(start, from, goal, to);
    EXPECT_LE(Cost(graph, from, path.portals, to),
              Cost(graph, from, best, to) * NavGraph::kEstimateWeight + 1e-4f);
    std::vector<glm::vec3> reference;
    graph.StringPull(from, to, best, reference);
    EXPECT_LE(Length(corners), Length(reference) * 1.03f);
    EXPECT_GE(Length(corners), glm::distance(from, to) - 1e-4f);
  }
}

TEST(NavGraphTest, TheFunnelTurnsExactlyAtTheInnerCornersOfTheCorridor) {
  NavGraph graph = Grid({
                            "...",
                            "##.",
                            "...",
                        })
                       .graph;
  // Cells 0 1 2 / 3 / 4 5 6: along the top row, down the right column, back along the bottom.
  NavGraph::Path path;
  ASSERT_TRUE(graph.Search(0, Grid::Center(0, 0), 4, Grid::Center(0, 2), Grid::Center(0, 2), path));
  const std::vector<int> polygons = {0, 1, 2, 3, 6, 5, 4};
  EXPECT_EQ(path.polygons, polygons);
  std::vector<glm::vec3> corners;
  graph.StringPull(Grid::Center(0, 0), Grid::Center(0, 2), path.portals, corners);
  const std::vector<glm::vec3> expected = {{0.5f, 0, 0.5f}, {2, 0, 1}, {2, 0, 2}, {0.5f, 0, 2.5f}};
  EXPECT_EQ(corners, expected);

  // Within one polygon the path is the straight segment; a zero-length one is a single point.
  ASSERT_TRUE(graph.Search(2, {2.2f, 0, 0.2f}, 2, {2.8f, 0, 0.9f}, {2.8f, 0, 0.9f}, path));
  EXPECT_TRUE(path.reached);
  graph.StringPull({2.2f, 0, 0.2f}, {2.8f, 0, 0.9f}, path.portals, corners);
  EXPECT_EQ(corners, (std::vector<glm::vec3>{{2.2f, 0, 0.2f}, {2.8f, 0, 0.9f}}));
  graph.StringPull({2.2f, 0, 0.2f}, {2.2f, 0, 0.2f}, path.portals, corners);
  EXPECT_EQ(corners.size(), 1u);
}

TEST(NavGraphTest, AnUnreachableGoalLeadsToTheReachedPolygonNearestTheTarget) {
  Grid g({
      ".......",
      ".#####.",
      ".#...#.",
      ".#...#.",
      ".#####.",
      ".......",
  });
  const glm::vec3 target = Grid::Center(3, 2);  // inside the closed room, 1.5 m from its wall
  NavGraph::Path path;
  ASSERT_TRUE(g.graph.Search(g.polygon[g.Cell(0, 5)], Grid::Center(0, 5), g.polygon[g.Cell(3, 2)],
                             target, target, path));
  EXPECT_FALSE(path.reached);
  const int last = path.polygons.back();
  EXPECT_FLOAT_EQ(g.graph.DistanceToPolygon(last, target), 1.5f);
  EXPECT_EQ(last, g.polygon[g.Cell(3, 0)]);  // the outside cell nearest the target
  for (size_t i = 0; i < path.portals.size(); ++i) {
    EXPECT_EQ(g.graph.portal(path.portals[i]).to, path.polygons[i + 1]);
  }
  // A target nearest the start polygon itself: the path stays there.
  ASSERT_TRUE(g.graph.Search(g.polygon[g.Cell(0, 0)], Grid::Center(0, 0), g.polygon[g.Cell(2, 2)],
                             Grid::Center(2, 2), {-3, 0, -3}, path));
  EXPECT_FALSE(path.reached);
  EXPECT_EQ(path.polygons, std::vector<int>{g.polygon[g.Cell(0, 0)]});
  EXPECT_FALSE(g.graph.Search(-1, {}, 0, {}, {}, path));
  EXPECT_FALSE(g.graph.Search(0, {}, g.graph.polygonCount(), {}, {}, path));
}

TEST(NavGraphTest, LocateTriesThePolygonsContainingThePointInTheGivenOrder) {
  // Squares a: x, z in [0, 2]; b: [1, 3] × [0, 2], overlapping a; c: [5, 6]², left out.
  auto square = [](float x0, float z0, float x1, float z1) {
    return std::vector<glm::vec3>{{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
  };
  NavGraph graph;
  graph.Build({square(0, 0, 2, 2), square(1, 0, 3, 2), square(5, 5, 6, 6)}, {});
  auto any = [](int) { return true; };
  EXPECT_EQ(graph.Locate({0.5f, 0, 0.5f}, any), -1);  // no locator yet
  graph.BuildLocator({1, 0, -1});
  std::vector<int> asked;
  auto record = [&asked](int p) {
    asked.push_back(p);
    return p == 0;
  };
  EXPECT_EQ(graph.Locate({1.5f, 0, 1.0f}, record), 0);
  EXPECT_EQ(asked, (std::vector<int>{1, 0}));        // b ranks first
  EXPECT_EQ(graph.Locate({1.5f, 9, 1.0f}, any), 1);  // height plays no part
  EXPECT_EQ(graph.Locate({0.5f, 0, 1.0f}, any), 0);
  EXPECT_EQ(graph.Locate({2.5f, 0, 1.0f}, [](int) { return false; }), -1);
  EXPECT_EQ(graph.Locate({5.5f, 0, 5.5f}, any), -1);  // left out
  EXPECT_EQ(graph.Locate({4.0f, 0, 1.0f}, any), -1);  // beyond the grid
  EXPECT_EQ(graph.Locate({1.5f, 0, -0.5f}, any), -1);
  EXPECT_EQ(graph.Locate({2.0f, 0, 2.5f}, any), -1);
}

TEST(NavMeshNearestTest, AnswersAsTheLibraryLookupOnRandomPoints) {
  // Two tiles and more (an 80 × 50 m floor), walls, low steps (walkable, joined to the floor),
  // tall crates (walkable tops, cut off) and a ramp.
  NavGeometry geometry;
  auto add = [&geometry](const glm::vec3& c, const glm::vec3& size, float tiltDegrees = 0.0f) {
    const auto box = MeshFactory::Box(size);
    const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), c), glm::radians(tiltDegrees),
                                    glm::vec3(0, 0, 1));
    geometry.Append(box->positions, box->indices, m);
  };
  add({0, -0.1f, 0}, {80, 0.2f, 50});
  add({-10, 1.3f, 0}, {0.3f, 2.6f, 20});
  add({10, 1.3f, 5}, {20, 2.6f, 0.3f});
  add({25, 0.6f, -10}, {12, 0.4f, 6}, 12.0f);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> x(-38, 38), z(-23, 23), side(0.8f, 3.0f);
  for (int i = 0; i < 40; ++i) {
    const float h = i % 2 ? 0.25f : 1.2f;
    add({x(rng), h / 2, z(rng)}, {side(rng), h, side(rng)});
  }
  NavMesh mesh;
  ASSERT_TRUE(mesh.Build(geometry, {}, nullptr));

  std::uniform_real_distribution<float> height(-0.6f, 2.0f), wide(-45, 45);
  int onSurface = 0;
  for (int i = 0; i < 4000; ++i) {
    glm::vec3 p{wide(rng), i % 3 == 0 ? 0.0f : height(rng), z(rng) * 1.1f};
    const float radius = i % 5 == 0 ? 0.5f : 2.0f;
    if (i % 4 == 0) {
      // A point the lookup itself gave: on a polygon, or on the mesh's edge.
      const NavLocation at = mesh.LibraryNearest(p, 2.0f);
      if (!at.valid()) continue;
      p = at.position;
    }
    SCOPED_TRACE(testing::Message()
                 << "point " << p.x << ", " << p.y << ", " << p.z << " radius " << radius);
    const NavLocation expected = mesh.LibraryNearest(p, radius);
    const NavLocation got = mesh.Nearest(p, radius);
    ASSERT_EQ(got.polygon, expected.polygon);
    ASSERT_LT(glm::distance(got.position, expected.position), 1e-4f);
    if (expected.valid() && glm::distance(expected.position, p) < 1e-4f) ++onSurface;
  }
  EXPECT_GT(onSurface, 600);  // many points stood on the mesh: the grid's own answers
}

TEST(NavMeshPathTest, FindPathEndsAtTheNearestReachablePointOrIsEmptyOffTheMesh) {
  // A 20 × 20 m floor, a wall across the middle (x = 0, z from −4 to 4), a closed pen round
  // x, z in [4, 8].
  NavGeometry geometry;
  auto add = [&geometry](const glm::vec3& c, const glm::vec3& size) {
    const auto box = MeshFactory::Box(size);
    geometry.Append(box->positions, box->indices, glm::translate(glm::mat4(1.0f), c));
  };
  add({0, -0.1f, 0}, {20, 0.2f, 20});
  add({0, 1, 0}, {0.4f, 2, 8});
  add({6, 1, 8}, {4.4f, 2, 0.4f});
  add({6, 1, 4}, {4.4f, 2, 0.4f});
  add({8, 1, 6}, {0.4f, 2, 4.4f});
  add({4, 1, 6}, {0.4f, 2, 4.4f});
  NavMesh mesh;
  ASSERT_TRUE(mesh.Build(geometry, {}, nullptr));

  bool partial = true;
  const std::vector<glm::vec3> around = mesh.FindPath({-5, 0, 0}, {5, 0, 0}, &partial);
  EXPECT_FALSE(partial);
  ASSERT_GE(around.size(), 3u);  // round an end of the wall
  EXPECT_LT(navtest::Flat(around.front(), {-5, 0, 0}), 0.01f);
  EXPECT_LT(navtest::Flat(around.back(), {5, 0, 0}), 0.01f);
  const float length = mesh.PathLength({-5, 0, 0}, {5, 0, 0});
  EXPECT_GT(length, 2 * std::sqrt(25.0f + 16.0f));  // 5 m across, 4 m along the wall each way
  EXPECT_LT(length, 2 * std::sqrt(25.0f + 16.0f) + 1.0f);

  const glm::vec3 pen{6, 0, 6};
  const std::vector<glm::vec3> cut = mesh.FindPath({-5, 0, 5}, pen, &partial);
  EXPECT_TRUE(partial);
  ASSERT_FALSE(cut.empty());
  const glm::vec3 end = cut.back();
  EXPECT_FALSE(end.x > 4 && end.x < 8 && end.z > 4 && end.z < 8) << "got into the pen";
  // 2 m to the walls' inner faces, 0.2 m of wall, then the agent's clearance.
  EXPECT_LE(navtest::Flat(end, pen), 2.0f + 0.2f + 0.3f + 0.35f);
  bool again = true;
  mesh.FindPath({-5, 0, 5}, end, &again);  // the point reached is reachable in full
  EXPECT_FALSE(again);

  EXPECT_TRUE(mesh.FindPath({40, 0, 40}, {5, 0, 0}, &partial).empty());  // off the mesh
  EXPECT_FALSE(partial);
}

}  // namespace
}  // namespace engine
