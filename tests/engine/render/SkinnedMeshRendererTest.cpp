#include <gtest/gtest.h>

#include "engine/render/MeshFactory.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TestSupport.h"

namespace engine {
namespace {

TEST(SkinnedMeshRenderer, VerticesFollowTheirBonesByWeight) {
  auto e = test::MakeEngine();
  GameObject* body = e->CreateObject("Body");
  body->transform().SetPosition({0, 1, 0});
  GameObject* boneA = e->CreateObject("A");
  GameObject* boneB = e->CreateObject("B");
  auto* skin = body->AddComponent<SkinnedMeshRenderer>();
  auto mesh = std::make_shared<Mesh>();
  mesh->positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  mesh->normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
  mesh->indices = {0, 1, 2};
  mesh->boneIndices = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
  mesh->boneWeights = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}};
  mesh->Apply();
  skin->mesh.ptr = mesh;
  skin->bones = {&boneA->transform(), &boneB->transform()};

  std::vector<glm::vec3> p, n;
  skin->Skin(p, n);  // binds to the bones' current pose
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[2], glm::vec3(2, 1, 0));

  boneB->transform().SetPosition({0, 0, 4});
  boneB->transform().SetEulerAngles({0, 0, 90});
  skin->Skin(p, n);
  EXPECT_NEAR(glm::length(p[0] - glm::vec3(0, 1, 0)), 0.0f, 1e-5f);  // bone A did not move
  // Bone B turned 90° about z and moved 4 along z: (2, 1, 0) -> (-1, 2, 4).
  EXPECT_NEAR(glm::length(p[2] - glm::vec3(-1, 2, 4)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(n[2] - glm::vec3(-1, 0, 0)), 0.0f, 1e-5f);
  // Half and half: the middle of (1, 1, 0) and its B-moved place (-1, 1, 4).
  EXPECT_NEAR(glm::length(p[1] - glm::vec3(0, 1, 2)), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
