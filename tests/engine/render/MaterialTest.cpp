/*
 * Checks what two renderers see when they start from one material. Edits through the shared
 * material reach both, while asking a renderer for its own material gives it a private copy. Other
 * cases cover the emission keyword and texture property names the material does not know.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "support/TestSupport.h"

namespace engine {
namespace {

class MaterialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e_ = test::MakeEngine();
    shared_ = std::make_shared<Material>("Wall", glm::vec4(0.5f, 0.5f, 0.5f, 1));
    a_ = Add("A");
    b_ = Add("B");
  }
  // Needs shared_ to be set already, since each renderer is handed that same material.
  MeshRenderer* Add(const char* name) {
    auto* r = e_->CreateObject(name)->AddComponent<MeshRenderer>();
    r->mesh.ptr = MeshFactory::Box();
    r->SetSharedMaterial(shared_);
    return r;
  }
  std::unique_ptr<Engine> e_;
  std::shared_ptr<Material> shared_;
  MeshRenderer* a_ = nullptr;
  MeshRenderer* b_ = nullptr;
};

TEST_F(MaterialTest, SharedMaterialChangesReachEveryUser) {
  a_->sharedMaterial()->SetTextureOffset("_MainTex", {0.25f, 0.5f});
  EXPECT_EQ(b_->sharedMaterial()->GetTextureOffset("_MainTex"), glm::vec2(0.25f, 0.5f));
  EXPECT_EQ(a_->sharedMaterial(), b_->sharedMaterial());
}

TEST_F(MaterialTest, OwnMaterialIsACopyMadeOnceThatOnlyItsRendererSees) {
  Material* own = a_->material();
  ASSERT_NE(own, shared_.get());
  EXPECT_EQ(a_->material(), own);
  EXPECT_EQ(own->name, "Wall (Instance)");
  own->color = {1, 0, 0, 1};
  own->EnableKeyword("_EMISSION");
  EXPECT_EQ(b_->sharedMaterial()->color, glm::vec4(0.5f, 0.5f, 0.5f, 1));
  EXPECT_FALSE(b_->sharedMaterial()->IsKeywordEnabled("_EMISSION"));
  // Once a renderer has its own copy, that copy is what it shares.
  EXPECT_EQ(a_->sharedMaterial(), own);
  // The copy does not follow later edits to its source, so its offset stays at (0, 0).
  shared_->mainTextureOffset = {1, 1};
  EXPECT_EQ(own->GetTextureOffset("_MainTex"), glm::vec2(0, 0));
}

TEST_F(MaterialTest, EmissionShowsOnlyWhileItsKeywordIsOn) {
  shared_->emissionColor = {1, 0.5f, 0};
  // The colour alone is not enough: with the keyword off the active emission is black, whatever
  // emissionColor holds.
  EXPECT_EQ(shared_->activeEmission(), glm::vec3(0));
  shared_->EnableKeyword("_EMISSION");
  EXPECT_TRUE(shared_->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(shared_->activeEmission(), glm::vec3(1, 0.5f, 0));
  shared_->DisableKeyword("_EMISSION");
  EXPECT_EQ(shared_->activeEmission(), glm::vec3(0));
}

TEST_F(MaterialTest, UnknownTexturePropertiesChangeNothing) {
  // An unknown name must not fall back to the main texture: its offset stays (0, 0), not (3, 3),
  // while the scale set under the known name takes effect.
  shared_->SetTextureOffset("_BumpMap", {3, 3});
  shared_->SetTextureScale("_MainTex", {2, 4});
  EXPECT_EQ(shared_->GetTextureOffset("_MainTex"), glm::vec2(0, 0));
  EXPECT_EQ(shared_->GetTextureScale("_MainTex"), glm::vec2(2, 4));
}

}  // namespace
}  // namespace engine
