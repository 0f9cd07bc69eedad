#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "NavFixture.h"
#include "engine/nav/NavMeshBuilder.h"

namespace engine {
namespace {

using navtest::StaticBox;
using navtest::WalledFloor;

TEST(NavMeshBuilderTest, OnlyActiveStaticMeshesAreWalkable) {
  WalledFloor w;
  GameObject* moving = StaticBox(*w.e, "Crate", {5, 0.5f, 5}, {1, 1, 1});
  moving->SetStatic(false);
  GameObject* hidden = StaticBox(*w.e, "Hidden", {-5, 0.5f, 5}, {1, 1, 1});
  hidden->SetActive(false);
  const NavGeometry g = NavMeshBuilder::GatherStaticGeometry(w.e->activeScene());
  const size_t boxTriangles = MeshFactory::Box()->triangleCount();
  EXPECT_EQ(g.indices.size() / 3, 2 * boxTriangles);  // the floor and the wall only
}

TEST(NavMeshBuilderTest, DebugTrianglesCoverTheFloorAroundTheWall) {
  WalledFloor w;
  const auto& mesh = NavMeshBuilder::Of(*w.e).mesh();
  ASSERT_FALSE(mesh->empty());
  const std::vector<glm::vec3> tris = mesh->DebugTriangles();
  ASSERT_EQ(tris.size() % 3, 0u);
  float floorArea = 0;
  for (size_t i = 0; i < tris.size(); i += 3) {
    const float area = 0.5f * glm::length(glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]));
    if (std::abs(tris[i].y) < 0.3f) floorArea += area;
  }
  // 20 × 20 m shrunk by about the agent's radius (0.3–0.6 m) at the edges and round the wall.
  EXPECT_GT(floorArea, 18.8f * 18.8f - 1.6f * 9.2f);
  EXPECT_LT(floorArea, 19.4f * 19.4f - 1.0f * 8.6f);
}

TEST(NavMeshBuilderTest, RebuildPicksUpNewContentAndReusesUnchangedBuilds) {
  WalledFloor w;
  NavMeshBuilder& b = NavMeshBuilder::Of(*w.e);
  const float around = b.mesh()->PathLength({-5, 0, 6}, {5, 0, 6});
  EXPECT_NEAR(around, 10.0f, 0.1f);  // passes the wall's end
  GameObject* block = StaticBox(*w.e, "Block", {0, 1, 7}, {0.4f, 2, 6});
  b.Rebuild();
  EXPECT_GT(b.mesh()->PathLength({-5, 0, 6}, {5, 0, 6}), 11.0f);
  EXPECT_FALSE(b.lastBuildWasCached());
  block->SetActive(false);
  b.Rebuild();
  EXPECT_NEAR(b.mesh()->PathLength({-5, 0, 6}, {5, 0, 6}), around, 1e-3f);
  EXPECT_TRUE(b.lastBuildWasCached());
}

/// A 90 × 12 m floor (several build tiles wide) with a wall at x = −6.6 from z = −6 to 2.
NavGeometry LongHall() {
  NavGeometry g;
  const auto add = [&g](const glm::vec3& center, const glm::vec3& size) {
    const auto box = MeshFactory::Box(size);
    g.Append(box->positions, box->indices, glm::translate(glm::mat4(1.0f), center));
  };
  add({0, -0.1f, 0}, {90, 0.2f, 12});
  add({-6.6f, 1, -2}, {0.4f, 2, 8});
  return g;
}

TEST(NavMeshBuilderTest, AMeshOfSeveralTilesIsJoinedAcrossTheirSeamsAndBuildsTheSameEveryTime) {
  const NavGeometry g = LongHall();
  NavMesh a;
  NavMesh b;
  ASSERT_TRUE(a.Build(g, {}, nullptr));
  ASSERT_TRUE(b.Build(g, {}, nullptr));
  bool partial = true;
  const std::vector<glm::vec3> straight = a.FindPath({-40, 0, 4}, {40, 0, 4}, &partial);
  ASSERT_FALSE(straight.empty());
  EXPECT_FALSE(partial);
  EXPECT_NEAR(a.PathLength({-40, 0, 4}, {40, 0, 4}), 80.0f, 0.1f);  // no detour at the seams
  // Round the wall's end (z = 2 plus the agent's clearance): about 42.3–42.6 m.
  const float around = a.PathLength({-20, 0, -4}, {20, 0, -4});
  EXPECT_GT(around, 42.0f);
  EXPECT_LT(around, 43.2f);
  EXPECT_EQ(a.polygonCount(), b.polygonCount());
  EXPECT_EQ(a.DebugTriangles(), b.DebugTriangles());
  EXPECT_EQ(a.FindPath({-20, 0, -4}, {20, 0, -4}), b.FindPath({-20, 0, -4}, {20, 0, -4}));
}

}  // namespace
}  // namespace engine
