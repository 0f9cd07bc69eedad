/*
 * Loads the game's character prefabs one by one and measures what comes out: a rig with every bone
 * the Animator knows, no problem logged over two frames, soles on the floor, the stated height and
 * a face turned to +z. Every character gets a new engine set up from the game's asset folder, so
 * the problem count and the search for "Actor" concern that character alone.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanBone.h"
#include "engine/core/GameObject.h"
#include "engine/modules/EngineComponents.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace {

/// An engine on the game's own assets (prefabs, materials), as the game starts it.
std::unique_ptr<engine::Engine> MakeGameAssetEngine() {
  engine::RegisterEngineComponents();
  engine::Engine::Config config;
  config.assetDir = GREASEPAINT_ASSET_DIR;
  auto e = std::make_unique<engine::Engine>(engine::Services::ForTests(), config);
  engine::RegisterBuiltInMeshes(e->assets());
  engine::RegisterProceduralTextures(e->assets());
  engine::LoadMaterialLibrary(e->scenes().loader().Parse("materials.json")->root(),
                              "materials.json", e->assets());
  return e;
}

struct Character {
  const char* prefab;
  float height;
};

TEST(CharacterPrefabTest, EachCharacterLoadsFromSceneDataWithTheWholeRigAndItsSize) {
  for (const Character& c : {Character{"Clown", 1.9f}, Character{"Kid", 1.2f},
                             Character{"Friend", 1.6f}, Character{"MenuCharacter", 1.9f}}) {
    SCOPED_TRACE(c.prefab);
    auto e = MakeGameAssetEngine();
    // The actor stands away from the origin in x and z but at y 0, so the floor check below can
    // compare with 0.
    ASSERT_NO_THROW(
        e->scenes().LoadFromText("Stage", std::string(R"({"objects": [{"prefab": ")") + c.prefab +
                                              R"(", "name": "Actor", "position": [2, 0, 3]}]})"));
    engine::GameObject* actor = engine::GameObject::Find("Actor");
    ASSERT_NE(actor, nullptr);
    auto* anim = actor->GetComponent<engine::Animator>();
    ASSERT_NE(anim, nullptr);
    for (int b = 0; b < engine::kHumanBoneCount; ++b) {
      EXPECT_NE(anim->GetBoneTransform(static_cast<engine::HumanBone>(b)), nullptr)
          << engine::kHumanBoneNames[b];
    }
    // The bounds are read after two frames, so whatever the components do to the rig as they run
    // is part of the measured pose.
    test::StepFrames(*e, 2);
    EXPECT_EQ(e->log().problemCount(), 0);

    // The box starts inside out, so the first renderer sets both corners. With no renderer at all
    // lo.y stays at 1e9 and the floor check fails.
    glm::vec3 lo(1e9f);
    glm::vec3 hi(-1e9f);
    for (auto* r : actor->GetComponentsInChildren<engine::MeshRenderer>()) {
      lo = glm::min(lo, r->worldBounds().min);
      hi = glm::max(hi, r->worldBounds().max);
    }
    EXPECT_NEAR(lo.y, 0.0f, 0.03f);  // standing on its soles
    // The height is that of all meshes together, with a tenth to spare: 1.9 accepts 1.71 to 2.09,
    // and 1.2 accepts 1.08 to 1.32.
    EXPECT_NEAR(hi.y - lo.y, c.height, 0.1f * c.height);
    // Facing +z: the face is in front of the back of the head.
    const glm::vec3 head = anim->GetBoneTransform(engine::HumanBone::Head)->position();
    // A missing Nose counts as z 0. The actor stands at z 3, so its head lies far in front of that
    // and the check fails instead of being skipped.
    EXPECT_GT(actor->transform().Find("Hips/Spine/Chest/Neck/Head/Nose") != nullptr
                  ? actor->transform().Find("Hips/Spine/Chest/Neck/Head/Nose")->position().z
                  : 0.0f,
              head.z);
  }
}

}  // namespace
