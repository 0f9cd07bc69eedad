/*
 * Checks generated meshes as plain geometry, without drawing them. One parameterized test takes a
 * row per shape, compares counts and bounds, then walks the index list three at a time to test the
 * winding. Other tests look up the meshes that registration puts into an asset registry and
 * measure the flat decals with two helpers, one summing triangle area and one slicing the outline
 * at a given depth. The last edits positions by hand and calls Apply, which must refresh the
 * bounds.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "engine/render/MeshFactory.h"
#include "engine/scene/Asset.h"

namespace engine {
namespace {

// The maker is a function so that each mesh is built inside the test body, not while the table is
// set up.
struct ShapeCase {
  const char* name;
  std::function<std::shared_ptr<Mesh>()> make;
  size_t vertices;
  size_t triangles;
  glm::vec3 min;
  glm::vec3 max;
};

class MeshFactoryShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshFactoryShapes, HaveTheirCountsBoundsAndOutwardUnitNormals) {
  const ShapeCase& c = GetParam();
  const auto mesh = c.make();
  EXPECT_EQ(mesh->vertexCount(), c.vertices);
  EXPECT_EQ(mesh->triangleCount(), c.triangles);
  EXPECT_EQ(mesh->normals.size(), mesh->positions.size());
  EXPECT_EQ(mesh->uvs.size(), mesh->positions.size());
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(mesh->bounds().min[axis], c.min[axis], 1e-4f) << "axis " << axis;
    EXPECT_NEAR(mesh->bounds().max[axis], c.max[axis], 1e-4f) << "axis " << axis;
  }
  for (const glm::vec3& n : mesh->normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
  const glm::vec3 centre = mesh->bounds().center();
  for (size_t i = 0; i < mesh->indices.size(); i += 3) {
    const glm::vec3 a = mesh->positions[mesh->indices[i]];
    const glm::vec3 b = mesh->positions[mesh->indices[i + 1]];
    const glm::vec3 d = mesh->positions[mesh->indices[i + 2]];
    const glm::vec3 face = glm::cross(b - a, d - a);
    // Repeated or collinear corners give a zero cross product, which has no direction, so this
    // comes before the facing checks.
    ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
    // Front faces (right-hand cross product) point away from the middle of a convex shape.
    if (std::string(c.name) != "Plane" && std::string(c.name) != "Quad") {
      // An outward face has a positive dot product with the line from the mesh's middle to the
      // triangle's centroid. Plane and Quad contain their own middle, so for them the product
      // would be zero.
      ASSERT_GT(glm::dot(face, (a + b + d) / 3.0f - centre), 0.0f)
          << "triangle " << i / 3 << " faces inward";
    }
    // The sum of the corner normals stands for the average shading direction, so curved surfaces
    // pass too. This is the facing check that also covers Plane and Quad.
    ASSERT_GT(glm::dot(face, mesh->normals[mesh->indices[i]] + mesh->normals[mesh->indices[i + 1]] +
                                 mesh->normals[mesh->indices[i + 2]]),
              0.0f)
        << "triangle " << i / 3 << " is wound against its normals";
  }
}

// The counts fit simple grids: Plane has 11 × 11 points and 10 × 10 cells of two triangles, so 121
// and 200; Sphere has 24 × 16 × 2 = 768 triangles less 24 at each pole, so 720. The final lambda
// makes the row's name the test's suffix, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    BuiltIn, MeshFactoryShapes,
    ::testing::Values(
        ShapeCase{"Box",
                  [] {
                    return MeshFactory::Box({2, 1, 4});
                  },
                  24,
                  12,
                  {-1, -0.5f, -2},
                  {1, 0.5f, 2}},
        ShapeCase{
            "Plane", [] { return MeshFactory::Plane(10, 10); }, 121, 200, {-5, 0, -5}, {5, 0, 5}},
        // 17 rings of 25; the two pole rows lose one triangle per quad.
        ShapeCase{"Sphere",
                  [] { return MeshFactory::Sphere(0.5f, 24, 16); },
                  425,
                  720,
                  {-0.5f, -0.5f, -0.5f},
                  {0.5f, 0.5f, 0.5f}},
        ShapeCase{"Capsule",
                  [] { return MeshFactory::Capsule(0.5f, 2.0f, 24, 8); },
                  450,
                  768,
                  {-0.5f, -1, -0.5f},
                  {0.5f, 1, 0.5f}},
        ShapeCase{"Cylinder",
                  [] { return MeshFactory::Cylinder(0.5f, 2.0f, 24); },
                  102,
                  96,
                  {-0.5f, -1, -0.5f},
                  {0.5f, 1, 0.5f}},
        ShapeCase{"Cone",
                  [] { return MeshFactory::Cone(0.5f, 1.0f, 24); },
                  76,
                  48,
                  {-0.5f, -0.5f, -0.5f},
                  {0.5f, 0.5f, 0.5f}},
        ShapeCase{
            "Quad", [] { return MeshFactory::Quad(); }, 4, 2, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshFactory, RegistersEveryBuiltInShapeByName) {
  AssetRegistry registry;
  RegisterBuiltInMeshes(registry);
  for (const char* name :
       {"Box", "Plane", "Sphere", "SmallSphere", "Capsule", "Cylinder", "Cone", "Quad"}) {
    const auto mesh = registry.Find<Mesh>(name);
    ASSERT_NE(mesh, nullptr) << name;
    EXPECT_EQ(mesh->name, name);
    EXPECT_GT(mesh->triangleCount(), 0u) << name;
  }
  // The small parts' sphere costs at most half the triangles of the round props' one.
  EXPECT_LE(registry.Find<Mesh>("SmallSphere")->triangleCount() * 2,
            registry.Find<Mesh>("Sphere")->triangleCount());
}

/// Area of a flat mesh's triangles seen from above, and whether every one faces up (+y).
struct FlatCover {
  float area = 0.0f;
  bool allFaceUp = true;
};

// Half the cross product's length is a triangle's area. Overlapping triangles count twice, and an
// empty mesh gives zero area with allFaceUp still true.
FlatCover CoverOf(const Mesh& m) {
  FlatCover c;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const glm::vec3 a = m.positions[m.indices[i]];
    const glm::vec3 face =
        glm::cross(m.positions[m.indices[i + 1]] - a, m.positions[m.indices[i + 2]] - a);
    c.area += 0.5f * glm::length(face);
    c.allFaceUp = c.allFaceUp && face.y > 0.0f && glm::length(face) > 0.0f;
  }
  return c;
}

/// The x extent of a flat mesh's outline at depth z (where a line across it meets its edges).
std::pair<float, float> WidthAt(const Mesh& m, float z) {
  // The span starts inverted, so a depth that no edge meets returns lo > hi. The heel check below
  // reads that as a gap.
  float lo = 1.0f, hi = -1.0f;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    for (int e = 0; e < 3; ++e) {
      const glm::vec3 a = m.positions[m.indices[i + e]];
      const glm::vec3 b = m.positions[m.indices[i + (e + 1) % 3]];
      // A positive product means both ends lie on the same side of z. Edges of constant z are
      // skipped because the interpolation would divide by zero; an edge merely touching z still
      // counts.
      if ((a.z - z) * (b.z - z) > 0.0f || a.z == b.z) continue;
      // Linear interpolation along the edge: from (x 0, z -0.2) to (x 0.4, z 0.2), depth 0 is
      // halfway, so x is 0.2.
      const float x = a.x + (b.x - a.x) * (z - a.z) / (b.z - a.z);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  }
  return {lo, hi};
}

TEST(MeshFactory, FlatDecalsLieInTheBoxTopFaceUpAndTheLeftPrintMirrorsTheRight) {
  AssetRegistry registry;
  RegisterBuiltInMeshes(registry);
  struct Decal {
    const char* name;
    float minArea, maxArea;  // share of the unit square it covers
  };
  for (const Decal d : {Decal{"FootprintLeft", 0.4f, 0.8f}, Decal{"FootprintRight", 0.4f, 0.8f},
                        Decal{"Smudge", 0.3f, 0.8f}}) {
    SCOPED_TRACE(d.name);
    const auto mesh = registry.Find<Mesh>(d.name);
    ASSERT_NE(mesh, nullptr);
    for (const glm::vec3& p : mesh->positions) {
      ASSERT_FLOAT_EQ(p.y, 0.5f);  // the top of the box it replaces
      ASSERT_LE(std::abs(p.x), 0.5f + 1e-5f);
      ASSERT_LE(std::abs(p.z), 0.5f + 1e-5f);
    }
    const FlatCover cover = CoverOf(*mesh);
    EXPECT_TRUE(cover.allFaceUp) << "a triangle faces down and is culled from above";
    EXPECT_GT(cover.area, d.minArea);
    EXPECT_LT(cover.area, d.maxArea);
  }
  // Both lookups are known to be non-null here, since the loop's ASSERT_NE would have ended the
  // test.
  const auto left = registry.Find<Mesh>("FootprintLeft");
  const auto right = registry.Find<Mesh>("FootprintRight");
  EXPECT_NEAR(CoverOf(*left).area, CoverOf(*right).area, 1e-4f);
  // The heel stands apart from the sole; at the waist the arch narrows the inner side: −x on
  // a right print, +x on a left one; the toe is the widest part.
  EXPECT_GT(WidthAt(*right, -0.1f).first, WidthAt(*right, -0.1f).second) << "no gap at the heel";
  const auto [rightLo, rightHi] = WidthAt(*right, 0.0f);  // inner edge, outer edge
  const auto [leftLo, leftHi] = WidthAt(*left, 0.0f);     // outer edge, inner edge
  EXPECT_LT(-rightLo, rightHi);
  EXPECT_LT(leftHi, -leftLo);
  // Mirroring in x swaps the edges as well as their signs, so the left print's low edge matches
  // the right's high one.
  EXPECT_NEAR(leftLo, -rightHi, 1e-4f);
  EXPECT_NEAR(leftHi, -rightLo, 1e-4f);
  const auto toe = WidthAt(*right, 0.2f);
  EXPECT_GT(toe.second - toe.first, rightHi - rightLo);
}

TEST(Mesh, ApplyRecomputesTheBoundsAndBumpsTheVersion) {
  auto mesh = MeshFactory::Box();
  const uint64_t before = mesh->version();
  // The default box is centred on x = 0, so this shift must put the new centre at 10.
  for (glm::vec3& p : mesh->positions) p += glm::vec3(10, 0, 0);
  mesh->Apply();
  EXPECT_GT(mesh->version(), before);
  EXPECT_NEAR(mesh->bounds().center().x, 10.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
