#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/RigFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/modules/EngineComponents.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace engine {
namespace {

constexpr int kW = 200;
constexpr int kH = 200;

/// A behaviour that does nothing: a body part carrying it is a scripted part.
class Marker final : public Behaviour {};

/// Pixels of two pictures that differ by more than 3/255 in some channel.
int DifferingPixels(const Texture& a, const Texture& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const glm::vec4 d = glm::abs(a.GetPixel(x, y) - b.GetPixel(x, y));
      if (std::max({d.r, d.g, d.b}) > 3.0f / 255.0f) ++n;
    }
  }
  return n;
}

/// Pixels that are not the camera's background.
int DrawnPixels(const Texture& t, const glm::vec4& background) {
  int n = 0;
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) {
      if (glm::length(t.GetPixel(x, y) - background) > 0.02f) ++n;
    }
  }
  return n;
}

/// Characters drawn into a hidden GL context, one frame at a time with merging on or off.
class CharacterMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    Log log;
    std::string error;
    platform_ = Platform::CreateOffscreen(o, log, &error);
    if (!platform_) GTEST_SKIP() << "no offscreen GL context: " << error;
    RegisterEngineComponents();
    Engine::Config config;
    config.assetDir = GREASEPAINT_ASSET_DIR;
    e_ = std::make_unique<Engine>(Services::ForTests(), config);
    e_->screen().Resize(kW, kH);
    RegisterBuiltInMeshes(e_->assets());
    RegisterProceduralTextures(e_->assets());
    LoadMaterialLibrary(e_->scenes().loader().Parse("materials.json")->root(), "materials.json",
                        e_->assets());
    renderer_ = RenderSystem::Install(*e_, &error);
    ASSERT_NE(renderer_, nullptr) << error;
  }

  void TearDown() override {
    e_.reset();  // GL objects go while the context lives
    platform_.reset();
  }

  /// A camera looking along −z at the character's middle from `distance` in front of it, and
  /// a lamp beside the camera.
  void View(float height, float distance) {
    GameObject* cam = e_->CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, height, distance});
    cam->transform().SetEulerAngles({0, 180, 0});
    camera_ = cam->AddComponent<Camera>();
    camera_->backgroundColor = kBackground;
    GameObject* lamp = e_->CreateObject("Lamp");
    lamp->transform().SetPosition({1.0f, height + 0.5f, distance * 0.6f});
    auto* light = lamp->AddComponent<Light>();
    light->type = LightType::Point;
    light->range = 8.0f;
    light->intensity = 1.5f;
  }

  /// Draws the current pose (time does not move) and reads it back.
  std::shared_ptr<Texture> Draw(bool merged) {
    renderer_->mergeCharacters = merged;
    renderer_->Render();
    return renderer_->ReadPixels();
  }

  /// Draws the current pose merged and then part by part; they must be the same picture.
  /// Returns what the merged frame cost (turning merging off forgets every merge).
  RenderStats ExpectSamePicture() {
    const auto merged = Draw(true);
    const RenderStats stats = renderer_->stats();
    const auto separate = Draw(false);
    EXPECT_LE(DifferingPixels(*separate, *merged), kW * kH / 500);
    renderer_->mergeCharacters = true;
    return stats;
  }

  static constexpr glm::vec4 kBackground{0, 0, 0.2f, 1};
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Engine> e_;
  RenderSystem* renderer_ = nullptr;
  Camera* camera_ = nullptr;
};

TEST_F(CharacterMergeTest, AFarCharacterDrawsCoarserRoundShapesCoveringTheSamePixels) {
  // Close up, the merged kid's big round parts keep every triangle (only its tiny ones, whose
  // facets are under half a pixel, are cut coarser); far off its round shapes are cut coarser:
  // far fewer triangles, the same pixels covered (facets stray by under half a pixel). The kid
  // is built of the stock round shapes; the clown's own shapes are already low in triangles.
  e_->scenes().LoadFromText(
      "Stage", R"({"objects": [{"prefab": "Kid", "name": "Actor", "rotation": [0, 20, 0]}]})");
  ASSERT_NE(GameObject::Find("Actor"), nullptr);
  View(1.0f, 2.6f);
  test::StepFrames(*e_, 2);
  const int nearMerged = (Draw(true), renderer_->stats().triangles);
  const int full = (Draw(false), renderer_->stats().triangles);
  EXPECT_GT(nearMerged, full * 4 / 5);
  EXPECT_LE(nearMerged, full);
  camera_->transform().SetPosition({0, 1.0f, 6.0f});
  const auto merged = Draw(true);
  const int farMerged = renderer_->stats().triangles;
  const auto separate = Draw(false);
  EXPECT_EQ(renderer_->stats().triangles, full);
  EXPECT_LT(farMerged, full / 2);
  const int covered = DrawnPixels(*separate, kBackground);
  EXPECT_GT(covered, 200);
  EXPECT_NEAR(DrawnPixels(*merged, kBackground), covered, covered / 10);
}

TEST_F(CharacterMergeTest, TheClownInAPoseLooksTheSameMergedInOneDrawPerMaterial) {
  e_->scenes().LoadFromText(
      "Stage", R"({"objects": [{"prefab": "Clown", "name": "Actor", "rotation": [0, 20, 0]}]})");
  GameObject* actor = GameObject::Find("Actor");
  ASSERT_NE(actor, nullptr);
  View(1.0f, 2.6f);
  actor->GetComponent<Animator>()->Play("Walk");
  test::StepFrames(*e_, 23);  // mid stride: arms and legs swung, elbows and knees bent

  const auto separate = Draw(false);
  const int separateDraws = renderer_->stats().drawCalls;
  const auto merged = Draw(true);
  EXPECT_GT(DrawnPixels(*merged, kBackground), kW * kH / 15);
  EXPECT_LE(DifferingPixels(*separate, *merged), kW * kH / 500);

  // Every part whose object holds only its renderer is merged: one draw per material.
  int materials = 0, plain = 0;
  std::vector<const Material*> seen;
  for (auto* r : actor->GetComponentsInChildren<MeshRenderer>()) {
    if (r->gameObject().components().size() != 2) continue;
    ++plain;
    if (std::find(seen.begin(), seen.end(), r->sharedMaterial()) == seen.end()) {
      seen.push_back(r->sharedMaterial());
      ++materials;
    }
  }
  EXPECT_EQ(renderer_->stats().characters, 1);
  EXPECT_EQ(renderer_->stats().characterParts, plain);
  EXPECT_EQ(renderer_->stats().drawCalls, materials + (separateDraws - plain));
  // The clown's budget: at most six draws (in the game its blinking nose is one of them, on its
  // own) and modest triangles.
  EXPECT_LE(renderer_->stats().drawCalls, 6);
  EXPECT_LT(renderer_->stats().triangles, 3000);
  EXPECT_GT(separateDraws, 50);
}

TEST_F(CharacterMergeTest, TheClownWithAScriptedNoseStaysWithinSixDraws) {
  // As in the game: the nose carries its blinking behaviour, so it leaves the merge.
  e_->scenes().LoadFromText(
      "Stage", R"({"objects": [{"prefab": "Clown", "name": "Actor", "rotation": [0, 200, 0]}]})");
  GameObject* actor = GameObject::Find("Actor");
  ASSERT_NE(actor, nullptr);
  Transform* nose = actor->transform().Find("Hips/Spine/Chest/Neck/Head/Nose");
  ASSERT_NE(nose, nullptr);
  nose->gameObject().AddComponent<Marker>();
  View(1.7f, 2.0f);
  actor->GetComponent<Animator>()->Play("Throw");
  test::StepFrames(*e_, 40);  // lunging at the camera, arms out
  const RenderStats stats = ExpectSamePicture();
  EXPECT_LE(stats.drawCalls, 6);
  EXPECT_EQ(stats.characters, 1);
}

/// A small rig with parts of two materials on its bones and one scripted part.
class RigMergeTest : public CharacterMergeTest {
 protected:
  void SetUp() override {
    CharacterMergeTest::SetUp();
    if (!renderer_) return;
    rig_ = test::MakeRig(*e_);
    red_ = std::make_shared<Material>("Red", glm::vec4(0.8f, 0.1f, 0.1f, 1), true);
    white_ = std::make_shared<Material>("White", glm::vec4(0.9f, 0.9f, 0.85f, 1), true);
    const auto bone = [&](HumanBone b) { return &test::Bone(rig_, b); };
    Part(bone(HumanBone::Hips), "Capsule", red_, {0, 0.1f, 0}, {0.35f, 0.2f, 0.25f});
    Part(bone(HumanBone::Chest), "Box", red_, {0, 0.1f, 0}, {0.4f, 0.35f, 0.25f});
    head_ = Part(bone(HumanBone::Head), "Sphere", white_, {0, 0.12f, 0}, glm::vec3(0.25f));
    for (HumanBone b :
         {HumanBone::LeftUpperArm, HumanBone::RightUpperArm, HumanBone::LeftLowerArm,
          HumanBone::RightLowerArm, HumanBone::LeftUpperLeg, HumanBone::RightUpperLeg}) {
      Part(bone(b), "Capsule", red_, {0, -0.15f, 0}, {0.1f, 0.15f, 0.1f});
    }
    hand_ = Part(bone(HumanBone::RightHand), "Sphere", white_, {0, -0.05f, 0}, glm::vec3(0.1f));
    scripted_ = Part(bone(HumanBone::LeftHand), "Sphere", white_, {0, -0.05f, 0}, glm::vec3(0.1f));
    scripted_->gameObject().AddComponent<Marker>();
    View(1.0f, 2.4f);
    rig_->GetComponent<Animator>()->Play("Walk");
    test::StepFrames(*e_, 17);
  }

  MeshRenderer* Part(Transform* bone, const char* mesh, std::shared_ptr<Material> m,
                     const glm::vec3& at, const glm::vec3& scale) {
    GameObject* go = e_->CreateObject(mesh, bone);
    go->transform().SetLocalPosition(at);
    go->transform().SetLocalEulerAngles({10, 20, 5});
    go->transform().SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh.ptr = e_->assets().Find<Mesh>(mesh);
    r->SetSharedMaterial(std::move(m));
    return r;
  }

 public:  // for the cases' changes
  GameObject* rig_ = nullptr;
  std::shared_ptr<Material> red_, white_;
  MeshRenderer* head_ = nullptr;
  MeshRenderer* hand_ = nullptr;
  MeshRenderer* scripted_ = nullptr;
};

TEST_F(RigMergeTest, PlainPartsMergePerMaterialAndAScriptedPartIsLeftOut) {
  RenderStats s = ExpectSamePicture();
  EXPECT_EQ(s.characterParts, 10);
  EXPECT_EQ(s.drawCalls, 3);  // red, white, and the scripted part

  // The bones move on: the merged mesh follows them.
  test::StepFrames(*e_, 11);
  s = ExpectSamePicture();
  EXPECT_EQ(s.drawCalls, 3);
}

TEST_F(RigMergeTest, APartChangedAfterMergingIsDrawnOnItsOwnAndShowsTheChange) {
  struct Case {
    const char* name;
    std::function<void(RigMergeTest&)> change;
    int parts, draws;   // merged parts and draws after the change
    bool shows = true;  // the change can be seen
  };
  const Case cases[] = {
      {"object deactivated", [](RigMergeTest& t) { t.head_->gameObject().SetActive(false); }, 9, 3},
      {"renderer disabled", [](RigMergeTest& t) { t.head_->SetEnabled(false); }, 9, 3},
      {"own material recoloured",
       [](RigMergeTest& t) {
         t.head_->material()->color = {0.1f, 0.9f, 0.1f, 1};
       },
       9, 4},
      {"another material", [](RigMergeTest& t) { t.head_->SetSharedMaterial(t.red_); }, 9, 4},
      {"moved on its bone",
       [](RigMergeTest& t) {
         t.hand_->transform().SetLocalPosition({0.2f, 0.1f, 0});
       },
       9, 4},
      {"given a component", [](RigMergeTest& t) { t.hand_->gameObject().AddComponent<Marker>(); },
       9, 4, false},
      {"shared material recoloured (stays merged)",
       [](RigMergeTest& t) {
         t.white_->color = {0.2f, 0.3f, 0.9f, 1};
       },
       10, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_NE(renderer_, nullptr);
    const auto before = Draw(true);
    c.change(*this);
    const RenderStats s = ExpectSamePicture();
    EXPECT_EQ(s.characterParts, c.parts);
    EXPECT_EQ(s.drawCalls, c.draws);
    if (c.shows) {
      EXPECT_GT(DifferingPixels(*before, *Draw(true)), 0);
    }
  }
}

TEST_F(RigMergeTest, PartsHiddenOneByOneStayOutUntilTheCharacterIsHidden) {
  Draw(true);
  ASSERT_EQ(renderer_->stats().characterParts, 10);
  // Every part hidden on its own while the character stays shown: the character is kept, and
  // its parts, having changed, are drawn one by one when they show again.
  std::vector<GameObject*> parts;
  for (auto* r : rig_->GetComponentsInChildren<MeshRenderer>()) parts.push_back(&r->gameObject());
  for (GameObject* p : parts) p->SetActive(false);
  Draw(true);
  EXPECT_EQ(renderer_->stats().drawCalls, 0);
  for (GameObject* p : parts) p->SetActive(true);
  Draw(true);
  EXPECT_EQ(renderer_->stats().characterParts, 0);
  EXPECT_EQ(renderer_->stats().drawCalls, 11);
  // Hidden through its root, the character is forgotten and merged afresh when it shows again.
  rig_->SetActive(false);
  Draw(true);
  rig_->SetActive(true);
  EXPECT_EQ(ExpectSamePicture().characterParts, 10);
}

TEST_F(RigMergeTest, HidingTheCharacterOrLookingAwayDrawsNothing) {
  Draw(true);
  ASSERT_EQ(renderer_->stats().drawCalls, 3);
  rig_->SetActive(false);
  EXPECT_EQ(DrawnPixels(*Draw(true), kBackground), 0);
  EXPECT_EQ(renderer_->stats().drawCalls, 0);
  rig_->SetActive(true);
  EXPECT_EQ(ExpectSamePicture().drawCalls, 3);

  camera_->transform().SetEulerAngles({0, 0, 0});  // its back to the character
  Draw(true);
  EXPECT_EQ(renderer_->stats().drawCalls, 0);
}

}  // namespace
}  // namespace engine
