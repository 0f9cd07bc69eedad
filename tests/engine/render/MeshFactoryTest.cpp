#include <functional>

#include <gtest/gtest.h>

#include "engine/render/MeshFactory.h"
#include "engine/scene/Asset.h"

namespace engine {
namespace {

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
    ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
    // Front faces (right-hand cross product) point away from the middle of a convex shape.
    if (std::string(c.name) != "Plane" && std::string(c.name) != "Quad") {
      ASSERT_GT(glm::dot(face, (a + b + d) / 3.0f - centre), 0.0f)
          << "triangle " << i / 3 << " faces inward";
    }
    ASSERT_GT(glm::dot(face, mesh->normals[mesh->indices[i]] + mesh->normals[mesh->indices[i + 1]] +
                                 mesh->normals[mesh->indices[i + 2]]),
              0.0f)
        << "triangle " << i / 3 << " is wound against its normals";
  }
}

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

TEST(Mesh, ApplyRecomputesTheBoundsAndBumpsTheVersion) {
  auto mesh = MeshFactory::Box();
  const uint64_t before = mesh->version();
  for (glm::vec3& p : mesh->positions) p += glm::vec3(10, 0, 0);
  mesh->Apply();
  EXPECT_GT(mesh->version(), before);
  EXPECT_NEAR(mesh->bounds().center().x, 10.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
