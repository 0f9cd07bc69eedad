#include <cstdlib>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "support/TestSupport.h"

namespace engine {
namespace {

// Mesa's driver keeps a few allocations for the life of the process. Pinning its libraries (never
// unloaded) lets the leak checker name them, and the suppressions below drop exactly those.
[[maybe_unused]] const bool kDriverPinned = [] {
  for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libglapi.so.0", "libLLVM-15.so.1",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
    // The result is ignored on purpose: a library that is absent on this machine just fails to
    // load. RTLD_NODELETE keeps a loaded one mapped even after the driver closes its own handle,
    // so leak reports can still resolve its module name.
    dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
  return true;
}();

// The context, the engine's screen and the sampled coordinates all share this size, so a projected
// screen point can be used directly as a pixel position.
constexpr int kW = 160;
constexpr int kH = 120;

/// A small scene drawn into a hidden GL context (no display needed) and read back.
class RenderSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    Log log;
    std::string error;
    platform_ = Platform::CreateOffscreen(o, log, &error);
    // Skipping in SetUp keeps the test body from running, but TearDown still runs, with both
    // pointers empty. A machine without GL thus reports skips instead of failures.
    if (!platform_) GTEST_SKIP() << "no offscreen GL context: " << error;
    e_ = test::MakeEngine();
    // Has to match the context size, or WorldToScreenPoint would name different pixels from those
    // ReadPixels returns.
    e_->screen().Resize(kW, kH);
    // Shape looks its meshes up by these registered names, so this must come before any test body
    // places one.
    RegisterBuiltInMeshes(e_->assets());
    renderer_ = RenderSystem::Install(*e_, &error);
    ASSERT_NE(renderer_, nullptr) << error;
    camera_ = MakeCamera("Main Camera", {0, 0, 0}, {0, 0, 0});
    camera_->gameObject().SetTag("MainCamera");
    camera_->backgroundColor = {0, 0, 0.2f, 1};
  }

  void TearDown() override {
    e_.reset();  // GL objects go while the context lives
    platform_.reset();
  }

  Camera* MakeCamera(const char* name, const glm::vec3& pos, const glm::vec3& euler) {
    GameObject* go = e_->CreateObject(name);
    go->transform().SetPosition(pos);
    go->transform().SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }

  // The mesh name serves both as the registry key and as the name of the new object. Position is
  // set in world space and scale in local space, so a parent that is itself scaled would change
  // the size seen.
  MeshRenderer* Shape(const char* mesh, std::shared_ptr<Material> m, const glm::vec3& pos,
                      const glm::vec3& scale = glm::vec3(1.0f), Transform* parent = nullptr) {
    GameObject* go = e_->CreateObject(mesh, parent);
    go->transform().SetPosition(pos);
    go->transform().SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh.ptr = e_->assets().Find<Mesh>(mesh);
    r->SetSharedMaterial(std::move(m));
    return r;
  }

  // The final false makes the material unlit, so its colour reaches the screen unchanged and can
  // be compared almost exactly; tests about lighting build their own material with true.
  static std::shared_ptr<Material> Flat(const glm::vec4& c) {
    return std::make_shared<Material>("Flat", c, false);
  }

  // Each call advances the engine by one frame before reading back, so changes made since the last
  // call are in the picture and the renderer's stats describe that same frame.
  std::shared_ptr<Texture> Frame() {
    test::StepFrames(*e_, 1);
    return renderer_->ReadPixels();
  }

  // The default tolerance allows two steps of an 8-bit channel for rounding. Alpha is not
  // compared.
  static void ExpectColor(const Texture& t, int x, int y, const glm::vec3& want,
                          float tol = 2.5f / 255) {
    const glm::vec4 got = t.GetPixel(x, y);
    EXPECT_NEAR(got.r, want.r, tol) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tol) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tol) << "at " << x << "," << y;
  }

  /// Opaque, textured, layered and transparent draws: every state the warm-up passes through.
  void WarmUpScene() {
    auto tex = std::make_shared<Texture>(2, 1);
    tex->SetPixel(0, 0, {1, 0, 0, 1});
    tex->SetPixel(1, 0, {0, 1, 0, 1});
    tex->Apply();
    auto textured = Flat({1, 1, 1, 1});
    textured->mainTexture.ptr = tex;
    Shape("Quad", textured, {-1, 0, 5}, glm::vec3(2));
    MeshRenderer* layered = Shape("Box", Flat({1, 0, 0, 1}), {1, 0, 5});
    Asset<Material> second;
    second.ptr = Flat({1, 1, 0, 1});
    layered->materials.push_back(second);
    auto glass = Flat({0, 0, 1, 0.5f});
    glass->transparent = true;
    Shape("Quad", glass, {0, 0, 3});
  }

  // Declared before the engine, so that it is destroyed after it even if TearDown never ran.
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Engine> e_;
  RenderSystem* renderer_ = nullptr;
  Camera* camera_ = nullptr;
};

TEST_F(RenderSystemTest, AnUnlitBoxShowsItsColourInFrontOfTheBackground) {
  Shape("Box", Flat({1, 0, 0, 1}), {0, 0, 5});
  const auto img = Frame();
  ExpectColor(*img, kW / 2, kH / 2, {1, 0, 0});
  // Corners are sampled a few pixels in and lie well outside the box, so they show the clear
  // colour.
  ExpectColor(*img, 3, 3, {0, 0, 0.2f});
  ExpectColor(*img, kW - 3, kH - 3, {0, 0, 0.2f});
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
  EXPECT_EQ(renderer_->stats().cameras, 1);
}

TEST_F(RenderSystemTest, WorldXIsDrawnOnTheRightWhereTheCameraSaysItIs) {
  Shape("Box", Flat({1, 0, 0, 1}), {2, 0, 8});
  Shape("Box", Flat({0, 1, 0, 1}), {-2, 0, 8});
  Shape("Box", Flat({1, 1, 0, 1}), {0, 2, 8});
  const auto img = Frame();
  const glm::vec3 red = camera_->WorldToScreenPoint({2, 0, 8});
  const glm::vec3 green = camera_->WorldToScreenPoint({-2, 0, 8});
  const glm::vec3 yellow = camera_->WorldToScreenPoint({0, 2, 8});
  // Screen x grows to the right and y grows upward, matching the pixel rows: world +x must land in
  // the right half and world +y in the upper half. Without these checks, a projection and a
  // picture mirrored in the same way would still agree with each other.
  EXPECT_GT(red.x, kW / 2);
  EXPECT_GT(yellow.y, kH / 2);
  ExpectColor(*img, static_cast<int>(red.x), static_cast<int>(red.y), {1, 0, 0});
  ExpectColor(*img, static_cast<int>(green.x), static_cast<int>(green.y), {0, 1, 0});
  ExpectColor(*img, static_cast<int>(yellow.x), static_cast<int>(yellow.y), {1, 1, 0});
}

TEST_F(RenderSystemTest, ALitPlaneIsDimInAmbientLightAndBrightUnderALamp) {
  camera_->transform().SetPosition({0, 5, 0});
  camera_->transform().SetEulerAngles({90, 0, 0});  // looking down: the plane's front face
  camera_->backgroundColor = {0, 0, 0, 1};
  auto grey = std::make_shared<Material>("Floor", glm::vec4(0.6f, 0.6f, 0.6f, 1), true);
  Shape("Plane", grey, {0, 0, 0});
  GameObject* settings = e_->CreateObject("Settings");
  settings->AddComponent<RenderSettings>()->ambientLight = {0.2f, 0.2f, 0.2f, 1};
  // Albedo 0.6 times ambient 0.2 is 0.12, which lies inside the wide range checked below. No light
  // exists yet, so this value is the ambient share alone.
  const float dim = Frame()->GetPixel(kW / 2, kH / 2).r;
  EXPECT_GT(dim, 0.05f);  // the ambient light shows the floor
  EXPECT_LT(dim, 0.25f);

  GameObject* lamp = e_->CreateObject("Lamp");
  lamp->transform().SetPosition({0, 1.5f, 0});
  auto* light = lamp->AddComponent<Light>();
  light->color = {1, 0.9f, 0.7f, 1};
  light->range = 3.0f;
  light->intensity = 1.5f;
  const auto img = Frame();
  const glm::vec4 under = img->GetPixel(kW / 2, kH / 2);
  EXPECT_GT(under.r, dim * 2.5f);
  EXPECT_GT(under.r, under.b);  // the lamp's warm colour
  // Beyond the lamp's range only the ambient light is left.
  const glm::vec3 far = camera_->WorldToScreenPoint({3.6f, 0, 0});
  // The point is 3.6 along x and 1.5 below the lamp, so its distance is the root of 12.96 + 2.25,
  // which is 3.9 and beyond the range of 3.
  EXPECT_NEAR(img->GetPixel(static_cast<int>(far.x), kH / 2).r, dim, 0.02f);
}

TEST_F(RenderSystemTest, EmissionShowsOnlyWhileTheKeywordIsOn) {
  auto glow = std::make_shared<Material>("Glow", glm::vec4(0.1f, 0.1f, 0.1f, 1), true);
  glow->emissionColor = {0, 1, 0};
  Shape("Sphere", glow, {0, 0, 4});
  // The emission colour is already set here, so a dark green channel shows that the colour alone
  // does nothing without the keyword.
  const glm::vec4 off = Frame()->GetPixel(kW / 2, kH / 2);
  glow->EnableKeyword("_EMISSION");
  const glm::vec4 on = Frame()->GetPixel(kW / 2, kH / 2);
  EXPECT_LT(off.g, 0.2f);
  EXPECT_GT(on.g, 0.9f);
}

TEST_F(RenderSystemTest, FogTurnsFarThingsTowardTheFogColour) {
  // Scaled to 8, the box has its near face at 30 - 4 = 26. That is past the first fog end of 20,
  // giving pure fog colour, but only 2.6% of the way to the second end of 1000, leaving it nearly
  // white.
  Shape("Box", Flat({1, 1, 1, 1}), {0, 0, 30}, glm::vec3(8));
  auto* s = e_->CreateObject("Settings")->AddComponent<RenderSettings>();
  s->fog = true;
  s->fogColor = {0, 0, 1, 1};
  s->fogStartDistance = 0;
  s->fogEndDistance = 20;
  ExpectColor(*Frame(), kW / 2, kH / 2, {0, 0, 1});
  s->fogEndDistance = 1000;
  const glm::vec4 thin = Frame()->GetPixel(kW / 2, kH / 2);
  EXPECT_GT(thin.r, 0.9f);
}

TEST_F(RenderSystemTest, TextureOffsetShiftsTheMainTexture) {
  auto tex = std::make_shared<Texture>(2, 1);
  tex->SetPixel(0, 0, {1, 0, 0, 1});
  tex->SetPixel(1, 0, {0, 1, 0, 1});
  // Point sampling keeps the two texels from mixing, so each sample is pure red or pure green.
  tex->filter = FilterMode::Point;
  tex->Apply();
  auto m = Flat({1, 1, 1, 1});
  m->mainTexture.ptr = tex;
  Shape("Quad", m, {0, 0, 1}, glm::vec3(4));  // fills the view, its u running to the right
  // A quarter of the way across is left of the quad's middle, so u is below 0.5 and falls in the
  // first texel. The offset of 0.5 set next moves it into the second.
  ExpectColor(*Frame(), kW / 4, kH / 2, {1, 0, 0});
  m->SetTextureOffset("_MainTex", {0.5f, 0});
  ExpectColor(*Frame(), kW / 4, kH / 2, {0, 1, 0});
  // Pixel writes show once applied.
  tex->SetPixel(1, 0, {0, 0, 1, 1});
  tex->Apply();
  ExpectColor(*Frame(), kW / 4, kH / 2, {0, 0, 1});
}

TEST_F(RenderSystemTest, StaticObjectsOfOneMaterialMergeIntoFewDraws) {
  auto wall = std::make_shared<Material>("Wall", glm::vec4(0.5f), true);
  GameObject* level = e_->CreateObject("Level");
  for (int i = 0; i < 40; ++i) {
    // Lays out 8 columns by 5 rows centred on the view; at half size and one unit apart, no box
    // touches another.
    MeshRenderer* r = Shape("Box", wall, {(i % 8) - 3.5f, (i / 8) - 2.0f, 10}, glm::vec3(0.5f),
                            &level->transform());
    r->gameObject().SetStatic(true);
  }
  // Drawing the unbatched picture first gives both the reference pixels and the proof that the
  // scene really needs 40 draws.
  renderer_->staticBatching = false;
  const auto separate = Frame();
  EXPECT_EQ(renderer_->stats().drawCalls, 40);
  renderer_->staticBatching = true;
  const auto merged = Frame();
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
  EXPECT_EQ(renderer_->stats().staticRenderers, 40);
  // The merged geometry looks the same.
  for (int y = 0; y < kH; y += 7) {
    for (int x = 0; x < kW; x += 7) {
      // A small tolerance is allowed because merged vertices may round differently; every seventh
      // pixel in each direction is enough to catch a missing or misplaced box.
      ASSERT_NEAR(separate->GetPixel(x, y).r, merged->GetPixel(x, y).r, 2.0f / 255)
          << x << "," << y;
    }
  }
  // Deactivating a static tree takes its geometry out of the merged draws.
  level->SetActive(false);
  const auto gone = Frame();
  // The background shows and nothing is drawn, although the renderers still exist under the
  // inactive parent.
  EXPECT_EQ(renderer_->stats().drawCalls, 0);
  ExpectColor(*gone, kW / 2, kH / 2, {0, 0, 0.2f});
}

TEST_F(RenderSystemTest, ThingsHiddenBehindStaticSurfacesAreNotDrawnAndTheRestLookTheSame) {
  struct Case {
    const char* what;
    const char* wall;     // static mesh in front, at z 5
    glm::vec3 wallEuler;  // its rotation
    glm::vec3 behind;     // where a small moving box stands
    int drawCalls;        // wall and box
  };
  // The camera sits at the origin. Taking the box as one unit wide, the wall's right edge is at
  // 0.13 + 1.5 = 1.63 and its front at z 4.9; projected to z 9.75, the near face of the small box,
  // that edge reaches about 3.24. A box at x 3.0 ends at 3.25, just outside, so it has to be kept.
  const Case cases[] = {
      {"a box fully behind a wall is skipped", "Box", {0, 0, 0}, {0, 0, 10}, 1},
      {"a box peeking past the wall's edge is drawn", "Box", {0, 0, 0}, {3.0f, 0, 10}, 2},
      {"a quad facing the camera hides the box", "Quad", {0, 0, 0}, {0, 0, 10}, 1},
      {"a quad seen from behind shows nothing and hides nothing",
       "Quad",
       {0, 180, 0},
       {0, 0, 10},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* root = e_->CreateObject("Level");
    // Off the view's axis, so no pixel centre lies exactly on the wall's diagonal.
    MeshRenderer* wall = Shape(c.wall, Flat({0, 1, 0, 1}), {0.13f, 0.07f, 5},
                               glm::vec3(3.0f, 3.0f, 0.2f), &root->transform());
    wall->transform().SetEulerAngles(c.wallEuler);
    if (std::string(c.wall) == "Quad") wall->transform().SetLocalScale(glm::vec3(3.0f));
    // Marks the wall as the occluder. The small box stays movable, which keeps the two in separate
    // draws and makes the expected counts 1 or 2.
    wall->gameObject().SetStatic(true);
    Shape("Box", Flat({1, 0, 0, 1}), c.behind, glm::vec3(0.5f), &root->transform());
    // The same scene is drawn without culling first, as the reference. Culling may change the
    // number of draws but not a single pixel, hence the exact comparison.
    renderer_->occlusionCulling = false;
    const auto all = Frame();
    renderer_->occlusionCulling = true;
    const auto culled = Frame();
    EXPECT_EQ(renderer_->stats().drawCalls, c.drawCalls);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(all->GetPixel(x, y), culled->GetPixel(x, y)) << x << "," << y;
      }
    }
    // Both objects are children of the root and go with it. The extra frame lets the removal take
    // effect, so the next case does not count them.
    e_->Destroy(root);
    test::StepFrames(*e_, 1);
  }
}

TEST_F(RenderSystemTest, AMergedDrawLeavesOutItsPiecesHiddenBehindANearerWall) {
  // Two static boxes of one material in one cell merge into one draw: the one behind the wall
  // is left out of it, the one beside the wall is drawn.
  auto red = Flat({1, 0, 0, 1});
  MeshRenderer* wall =
      Shape("Box", Flat({0, 1, 0, 1}), {0.13f, 0.07f, 5}, glm::vec3(3.0f, 3.0f, 0.2f));
  wall->gameObject().SetStatic(true);
  Shape("Box", red, {0, 0, 10}, glm::vec3(0.5f))->gameObject().SetStatic(true);
  // Its left edge, 3.6 - 0.25 = 3.35, is beyond the 3.24 or so that the wall covers at that depth,
  // so its near face stays in view.
  Shape("Box", red, {3.6f, 0, 10}, glm::vec3(0.5f))->gameObject().SetStatic(true);
  renderer_->occlusionCulling = false;
  const auto all = Frame();
  const int allTriangles = renderer_->stats().triangles;
  EXPECT_EQ(renderer_->stats().drawCalls, 2);
  renderer_->occlusionCulling = true;
  const auto culled = Frame();
  // Still the wall and one merged draw: the red draw survives with a single piece, so only the
  // triangle count can reveal the culling.
  EXPECT_EQ(renderer_->stats().drawCalls, 2);
  EXPECT_EQ(renderer_->stats().triangles, allTriangles - 12);  // one box's faces
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(all->GetPixel(x, y), culled->GetPixel(x, y)) << x << "," << y;
    }
  }
  // Aims at the centre of the near face, at 10 - 0.25 = 9.75. The conversion to two components
  // drops the depth.
  const glm::vec2 seen = glm::vec2(camera_->WorldToScreenPoint({3.6f, 0, 9.75f}));
  ExpectColor(*culled, static_cast<int>(seen.x), static_cast<int>(seen.y), {1, 0, 0});
}

TEST_F(RenderSystemTest, ACoincidentSurfaceDrawnLaterDoesNotShowThroughTheFirst) {
  // Two quads in one plane: the one whose nearest point is nearer draws first and keeps the
  // pixels they share; a renderer's second material still draws over its first.
  Shape("Quad", Flat({0, 1, 0, 1}), {0, 0, 5}, glm::vec3(2.0f));
  // This quad spans x 0.2 to 4.2 and the green one -1 to 1, so they share 0.2 to 1, where 0.6 is
  // sampled. Green's nearest point is 5 away; this one's is slightly more, about 5.004, so it
  // draws second.
  Shape("Quad", Flat({1, 0, 0, 1}), {2.2f, 0, 5}, glm::vec3(4.0f));
  const glm::vec3 shared = camera_->WorldToScreenPoint({0.6f, 0, 5});
  ExpectColor(*Frame(), static_cast<int>(shared.x), static_cast<int>(shared.y), {0, 1, 0});
  MeshRenderer* layered = Shape("Quad", Flat({0, 0, 1, 1}), {-2, 0, 4}, glm::vec3(1.0f));
  Asset<Material> second;
  second.ptr = Flat({1, 1, 0, 1});
  // The second material draws the same triangles again at equal depth, so the depth test has to
  // let a renderer's own later layer pass.
  layered->materials.push_back(second);
  const glm::vec3 at = camera_->WorldToScreenPoint({-2, 0, 4});
  ExpectColor(*Frame(), static_cast<int>(at.x), static_cast<int>(at.y), {1, 1, 0});
}

TEST_F(RenderSystemTest, AmongManyCoincidentSurfacesTheFirstInTheTreeShows) {
  // Draws whose sort keys tie keep their tree order however many tie, so of forty quads in one
  // place the first one keeps the pixels.
  Shape("Quad", Flat({1, 0, 0, 1}), {0, 0, 5});
  for (int i = 0; i < 40; ++i) Shape("Quad", Flat({0, 1, 0, 1}), {0, 0, 5});
  ExpectColor(*Frame(), kW / 2, kH / 2, {1, 0, 0});
}

TEST_F(RenderSystemTest, WarmingUpTouchesNoPixelAndChangesNoLaterFrame) {
  WarmUpScene();
  const auto before = Frame();
  renderer_->WarmUp();
  const auto warmed = renderer_->ReadPixels();
  const auto after = Frame();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(before->GetPixel(x, y), warmed->GetPixel(x, y)) << x << "," << y;
      ASSERT_EQ(before->GetPixel(x, y), after->GetPixel(x, y)) << x << "," << y;
    }
  }
  const glm::vec3 box = camera_->WorldToScreenPoint({1, 0, 5});
  ExpectColor(*after, static_cast<int>(box.x), static_cast<int>(box.y), {1, 1, 0});
  ExpectColor(*after, kW / 2, kH / 2, {0, 0, 0.6f});  // the glass over the background
}

TEST_F(RenderSystemTest, AWarmUpSpreadOverFramesTouchesNoPixelAndEndsAtTheNextLoad) {
  renderer_->WarmUpOverFrames();
  const int steps = renderer_->warmUpStepsLeft();
  ASSERT_GT(steps, 2);
  // The first scene's load comes before any frame: it leaves the steps to the frames.
  e_->scenes().LoadFromText("Title", R"({"objects": []})");
  EXPECT_EQ(renderer_->warmUpStepsLeft(), steps);
  camera_ = MakeCamera("Main Camera", {0, 0, 0}, {0, 0, 0});
  camera_->gameObject().SetTag("MainCamera");
  camera_->backgroundColor = {0, 0, 0.2f, 1};
  WarmUpScene();
  const auto first = Frame();  // not kept waiting: no step before it
  EXPECT_EQ(renderer_->warmUpStepsLeft(), steps);
  const auto second = Frame();
  EXPECT_EQ(renderer_->warmUpStepsLeft(), steps - 1);
  const auto third = Frame();
  EXPECT_EQ(renderer_->warmUpStepsLeft(), steps - 2);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(first->GetPixel(x, y), second->GetPixel(x, y)) << x << "," << y;
      ASSERT_EQ(first->GetPixel(x, y), third->GetPixel(x, y)) << x << "," << y;
    }
  }
  // A load once frames have begun draws what is left before the new scene's first frame.
  e_->scenes().LoadFromText("Next", R"({"objects": []})");
  EXPECT_EQ(renderer_->warmUpStepsLeft(), 0);
  Frame();
  EXPECT_EQ(renderer_->warmUpStepsLeft(), 0);
  renderer_->WarmUp();  // nothing left to draw
  EXPECT_EQ(renderer_->warmUpStepsLeft(), 0);
}

TEST_F(RenderSystemTest, ASceneMergedAtItsLoadShowsWhatItsFirstFrameFinds) {
  // The load merges the new scene's static set; what changes before its first frame (a static
  // box destroyed, one hidden, one added) shows in that frame as if nothing had been merged.
  e_->assets().Add<Material>("Red", Flat({1, 0, 0, 1}));
  e_->assets().Add<Material>("Green", Flat({0, 1, 0, 1}));
  e_->scenes().LoadFromText("Next", R"({"objects": [
      {"name": "Left", "static": true, "position": [-2, 0, 6],
       "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Red"]}]},
      {"name": "Middle", "static": true, "position": [0, 0, 6],
       "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Green"]}]},
      {"name": "Right", "static": true, "position": [2, 0, 6],
       "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Red"]}]}]})");
  camera_ = MakeCamera("Main Camera", {0, 0, 0}, {0, 0, 0});
  camera_->gameObject().SetTag("MainCamera");
  camera_->backgroundColor = {0, 0, 0.2f, 1};
  e_->Destroy(e_->Find("Left"));
  e_->Find("Right")->SetActive(false);
  MeshRenderer* added = Shape("Box", Flat({1, 1, 0, 1}), {0, 1.2f, 6});
  added->gameObject().SetStatic(true);
  const auto first = Frame();
  const auto at = [&](const glm::vec3& p) {
    const glm::vec3 s = camera_->WorldToScreenPoint(p);
    return glm::ivec2(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  const glm::ivec2 left = at({-2, 0, 6}), middle = at({0, 0, 6}), right = at({2, 0, 6}),
                   top = at({0, 1.2f, 6});
  ExpectColor(*first, left.x, left.y, {0, 0, 0.2f});
  ExpectColor(*first, middle.x, middle.y, {0, 1, 0});
  ExpectColor(*first, right.x, right.y, {0, 0, 0.2f});
  ExpectColor(*first, top.x, top.y, {1, 1, 0});
  EXPECT_EQ(renderer_->stats().staticRenderers, 2);
}

TEST_F(RenderSystemTest, StaticObjectsSwitchedOnOrOffMergeOnlyTheBatchesTheyTouch) {
  // Rows of red and green boxes over three 8 m cells (six batches; z 16 keeps every box in one
  // cell deep), a green box in the middle
  // and, switched on and off later: a blue box on the green one (first in the tree, so a whole
  // merge draws its batch first and, at the same distance, it covers the green faces) and a
  // red box among the red ones. After each switch the picture, the draws and the batches are
  // those of a whole merge of the same set, and only the batches touched were merged.
  const auto red = Flat({1, 0, 0, 1}), green = Flat({0, 1, 0, 1}), blue = Flat({0, 0, 1, 1});
  const auto make = [&](const std::shared_ptr<Material>& m, const glm::vec3& p) {
    MeshRenderer* r = Shape("Box", m, p);
    r->gameObject().SetStatic(true);
    return &r->gameObject();
  };
  GameObject* onTop = make(blue, {0, 0, 16});
  onTop->SetActive(false);
  for (const float x : {-10.0f, -6.0f, -2.0f, 2.0f, 6.0f, 10.0f}) make(red, {x, -3, 16});
  GameObject* joining = make(red, {-2, -1.5f, 16});
  joining->SetActive(false);
  for (const float x : {-10.0f, -6.0f, -2.0f, 2.0f, 6.0f, 10.0f}) make(green, {x, 3, 16});
  make(green, {0, 0, 16});
  const auto first = Frame();
  EXPECT_EQ(renderer_->stats().staticBatches, 6);
  EXPECT_EQ(renderer_->stats().staticMerged, 6);
  const auto wholeMerge = [&] {
    renderer_->staticBatching = false;
    Frame();
    renderer_->staticBatching = true;
    auto img = Frame();
    EXPECT_EQ(renderer_->stats().staticMerged, renderer_->stats().staticBatches);
    return std::make_pair(img, renderer_->stats());
  };
  const glm::vec3 mid = camera_->WorldToScreenPoint({0, 0, 16});
  const glm::vec3 low = camera_->WorldToScreenPoint({-2, -1.5f, 16});
  struct Case {
    const char* what;
    GameObject* object;
    bool active;
    int merged, batches;
    glm::vec3 atMiddle, atLow;
  } cases[] = {
      {"blue box on", onTop, true, 1, 7, {0, 0, 1}, {0, 0, 0.2f}},
      {"red box joins a batch", joining, true, 1, 7, {0, 0, 1}, {1, 0, 0}},
      {"blue box off", onTop, false, 0, 6, {0, 1, 0}, {1, 0, 0}},
      {"red box off", joining, false, 1, 6, {0, 1, 0}, {0, 0, 0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.object->SetActive(c.active);
    const auto img = Frame();
    const RenderStats stats = renderer_->stats();
    EXPECT_EQ(stats.staticMerged, c.merged);
    EXPECT_EQ(stats.staticBatches, c.batches);
    ExpectColor(*img, static_cast<int>(mid.x), static_cast<int>(mid.y), c.atMiddle);
    ExpectColor(*img, static_cast<int>(low.x), static_cast<int>(low.y), c.atLow);
    const auto [whole, wholeStats] = wholeMerge();
    EXPECT_EQ(stats.drawCalls, wholeStats.drawCalls);
    EXPECT_EQ(stats.triangles, wholeStats.triangles);
    EXPECT_EQ(stats.staticBatches, wholeStats.staticBatches);
    int differ = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) differ += img->GetPixel(x, y) != whole->GetPixel(x, y);
    }
    EXPECT_EQ(differ, 0) << "pixels unlike a whole merge";
  }
  // Back where it started: the first picture.
  int differ = 0;
  const auto last = Frame();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) differ += last->GetPixel(x, y) != first->GetPixel(x, y);
  }
  EXPECT_EQ(differ, 0);
}

TEST_F(RenderSystemTest, AHalfRenderScaleStretchesTheSceneOverTheScreen) {
  Shape("Box", Flat({1, 0, 0, 1}), {0, 0, 5});
  const auto full = Frame();
  renderer_->renderScale = 0.5f;
  const auto half = Frame();
  ExpectColor(*half, kW / 2, kH / 2, {1, 0, 0});
  ExpectColor(*half, 3, 3, {0, 0, 0.2f});
  ExpectColor(*half, kW - 3, kH - 3, {0, 0, 0.2f});
  // The same picture away from the box's outline; along it, pixels blended by the stretch.
  int differing = 0, blended = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const glm::vec4 a = full->GetPixel(x, y), b = half->GetPixel(x, y);
      if (a == b) continue;
      ++differing;
      if (b.r > 0.05f && b.r < 0.95f) ++blended;
    }
  }
  EXPECT_GT(blended, 0);
  EXPECT_LT(differing, kW * kH / 20);
  // The screen-space interface keeps the full resolution: a one-pixel column stays one pixel.
  UiDrawList& ui = e_->Singleton<UiDrawList>();
  ui.vertices = {{{80, 50}, {0, 0}, {0, 1, 0, 1}},
                 {{81, 50}, {1, 0}, {0, 1, 0, 1}},
                 {{81, 70}, {1, 1}, {0, 1, 0, 1}},
                 {{80, 70}, {0, 1}, {0, 1, 0, 1}}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  UiLayer layer;
  layer.batches.push_back(UiBatch{nullptr, 0, 6, false, {}});
  ui.layers = {layer};
  const auto column = Frame();
  ExpectColor(*column, 80, 60, {0, 1, 0});
  ExpectColor(*column, 79, 60, {1, 0, 0});
  ExpectColor(*column, 81, 60, {1, 0, 0});
  ui.Clear();
  renderer_->renderScale = 1.0f;
  const auto again = Frame();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) ASSERT_EQ(full->GetPixel(x, y), again->GetPixel(x, y));
  }
}

TEST_F(RenderSystemTest, AnActivatedCutSceneCameraShowsItsViewUntilDeactivated) {
  Shape("Box", Flat({1, 0, 0, 1}), {0, 0, 5});
  Shape("Box", Flat({0, 0, 1, 1}), {20, 0, 5});
  Camera* cut = MakeCamera("cameraAnim", {20, 0, 0}, {0, 0, 0});
  // The higher depth makes this camera draw after the main one and cover its picture; both still
  // count in the stats.
  cut->depth = 1;
  cut->gameObject().SetActive(false);
  ExpectColor(*Frame(), kW / 2, kH / 2, {1, 0, 0});
  cut->gameObject().SetActive(true);
  ExpectColor(*Frame(), kW / 2, kH / 2, {0, 0, 1});
  EXPECT_EQ(renderer_->stats().cameras, 2);
  cut->gameObject().SetActive(false);
  ExpectColor(*Frame(), kW / 2, kH / 2, {1, 0, 0});
}

TEST_F(RenderSystemTest, TransparentThingsBlendOverWhatIsBehindThem) {
  Shape("Box", Flat({1, 0, 0, 1}), {0, 0, 8}, glm::vec3(3));
  auto glass = Flat({0, 0, 1, 0.5f});
  glass->transparent = true;
  Shape("Quad", glass, {0, 0, 4});
  // Half of blue over half of red gives 0.5, 0, 0.5. The slightly wider tolerance covers the
  // rounding of a half in 8 bits.
  ExpectColor(*Frame(), kW / 2, kH / 2, {0.5f, 0, 0.5f}, 3.0f / 255);
}

TEST_F(RenderSystemTest, ParticlesDrawAsBillboardsFacingTheCamera) {
  GameObject* go = e_->CreateObject("partical1");
  go->transform().SetPosition({0, 0, 3});
  // Inactive until configured, because activation emits the burst at once with whatever settings
  // are in place.
  go->SetActive(false);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->startSpeed = 0;
  // With no rate and a burst of one, exactly one particle exists; zero speed keeps it at the
  // object's position, in the middle of the view.
  ps->emissionRate = 0;
  ps->burstCount = 1;
  ps->startSize = 1;
  ps->startColor = {1, 1, 0, 1};
  ps->colorOverLifetime = false;
  ps->sortingOrder = 50;
  go->SetActive(true);
  const glm::vec4 c = Frame()->GetPixel(kW / 2, kH / 2);
  EXPECT_GT(c.r, 0.9f);  // the dot's opaque middle
  EXPECT_GT(c.g, 0.9f);
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
}

TEST_F(RenderSystemTest, AnAlphaOnlyTextureDrawsAsWhiteWithItsAlpha) {
  // A glyph atlas keeps one byte a texel: drawn, it is the RGBA texture of white texels with the
  // same alphas, pixel for pixel, bilinear (with its mip maps) and texel for pixel.
  const float alphas[4] = {1.0f, 0.5f, 0.0f, 0.25f};
  const auto make = [&](TextureFormat format, FilterMode filter) {
    auto t = std::make_shared<Texture>(4, 1, glm::vec4(1, 1, 1, 0), format);
    for (int x = 0; x < 4; ++x) t->SetPixel(x, 0, {1, 1, 1, alphas[x]});
    t->filter = filter;
    t->wrap = WrapMode::Clamp;
    t->Apply();
    return t;
  };
  UiDrawList& ui = e_->Singleton<UiDrawList>();
  const glm::vec4 green(0, 1, 0, 1);
  ui.vertices = {{{0, 0}, {0, 0}, green},
                 {{kW, 0}, {1, 0}, green},
                 {{kW, kH}, {1, 1}, green},
                 {{0, kH}, {0, 1}, green}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  const auto draw = [&](const Texture& t) {
    UiLayer layer;
    layer.batches.push_back(UiBatch{&t, 0, 6, false, {}});
    ui.layers = {layer};
    return Frame();
  };
  for (const FilterMode filter : {FilterMode::Point, FilterMode::Bilinear}) {
    const auto alpha = make(TextureFormat::Alpha8, filter);
    EXPECT_EQ(alpha->pixels().size(), 4u);
    EXPECT_EQ(alpha->GetPixel(1, 0), glm::vec4(1, 1, 1, 128 / 255.0f));
    const auto want = draw(*make(TextureFormat::Rgba8, filter));
    const auto got = draw(*alpha);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) ASSERT_EQ(want->GetPixel(x, y), got->GetPixel(x, y)) << x;
    }
    if (filter == FilterMode::Point) {
      ExpectColor(*got, 20, 60, {0, 1, 0});
      ExpectColor(*got, 60, 60, {0, 0.5f, 0.1f}, 3.0f / 255);  // half green over the night
      ExpectColor(*got, 140, 60, {0, 0.25f, 0.15f}, 3.0f / 255);
    }
  }
  ui.Clear();
}

TEST_F(RenderSystemTest, ABilinearTextureDrawnSmallerSamplesItsAveragedMipMaps) {
  // A red and green checker of 64 x 64 texels drawn over 8 x 8 pixels reads its mip level of
  // 8 x 8, each texel the mean of 8 x 8 checker texels: half red, half green, nowhere pure.
  auto checker = std::make_shared<Texture>(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      checker->SetPixel(x, y, (x + y) % 2 == 0 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 1, 0, 1));
    }
  }
  checker->Apply();
  UiDrawList& ui = e_->Singleton<UiDrawList>();
  const glm::vec4 white(1.0f);
  ui.vertices = {{{40, 40}, {0, 0}, white},
                 {{48, 40}, {1, 0}, white},
                 {{48, 48}, {1, 1}, white},
                 {{40, 48}, {0, 1}, white}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  UiLayer layer;
  layer.batches.push_back(UiBatch{checker.get(), 0, 6, false, {}});
  ui.layers = {layer};
  const auto img = Frame();
  for (int y = 41; y < 47; ++y) {
    for (int x = 41; x < 47; ++x) ExpectColor(*img, x, y, {0.5f, 0.5f, 0});
  }
  ui.Clear();
}

TEST_F(RenderSystemTest, ScreenLayersDrawOnTopInSortingOrderAndClip) {
  Shape("Box", Flat({1, 0, 0, 1}), {0, 0, 5}, glm::vec3(4));
  UiDrawList& ui = e_->Singleton<UiDrawList>();
  const auto quad = [&](glm::vec4 rect, glm::vec4 color) {
    const auto base = static_cast<uint32_t>(ui.vertices.size());
    ui.vertices.push_back({{rect.x, rect.y}, {0, 0}, color});
    ui.vertices.push_back({{rect.z, rect.y}, {1, 0}, color});
    ui.vertices.push_back({{rect.z, rect.w}, {1, 1}, color});
    ui.vertices.push_back({{rect.x, rect.w}, {0, 1}, color});
    const auto first = static_cast<uint32_t>(ui.indices.size());
    ui.indices.insert(ui.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    return UiBatch{nullptr, first, 6, false, {}};
  };
  // The UI refills its list every frame; here one list serves every frame.
  UiLayer top;
  top.sortingOrder = 10;
  top.batches.push_back(quad({0, 0, 80, 120}, {0, 1, 0, 1}));
  UiLayer below;
  below.sortingOrder = 0;
  below.batches.push_back(quad({0, 0, 160, 120}, {1, 1, 1, 0.5f}));
  UiBatch clipped = quad({100, 0, 160, 120}, {0, 0, 0, 1});
  clipped.clip = true;
  clipped.clipRect = {100, 0, 60, 30};  // only the lowest 30 rows
  below.batches.push_back(clipped);
  ui.layers = {top, below};
  const auto img = Frame();
  ExpectColor(*img, 40, 60, {0, 1, 0});
  ExpectColor(*img, 90, 60, {1, 0.5f, 0.5f}, 3.0f / 255);  // half white over red
  ExpectColor(*img, 130, 10, {0, 0, 0});
  ExpectColor(*img, 130, 60, {1, 0.5f, 0.5f}, 3.0f / 255);
}

TEST_F(RenderSystemTest, UnderALayerCoveringTheScreenNothingIsDrawnAndThePictureIsTheSame) {
  Shape("Box", Flat({1, 0, 0, 1}), {0, 0, 5}, glm::vec3(4));
  UiDrawList& ui = e_->Singleton<UiDrawList>();
  const auto quad = [&](glm::vec4 rect, glm::vec4 color) {
    const auto base = static_cast<uint32_t>(ui.vertices.size());
    for (const glm::vec2 p : {glm::vec2(rect.x, rect.y), glm::vec2(rect.z, rect.y),
                              glm::vec2(rect.z, rect.w), glm::vec2(rect.x, rect.w)}) {
      ui.vertices.push_back({p, {0, 0}, color});
    }
    const auto first = static_cast<uint32_t>(ui.indices.size());
    ui.indices.insert(ui.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    return first;
  };
  UiLayer below;  // a menu under the loading screen
  quad({0, 0, 80, 120}, {0, 1, 0, 1});
  below.batches.push_back({nullptr, 0, 6, false, {}});
  UiLayer loading;
  loading.sortingOrder = 5;
  quad({0, 0, 40, 40}, {0, 0, 1, 1});  // drawn before the backdrop: hidden
  const uint32_t cover = quad({0, 0, kW, kH}, {0.3f, 0.3f, 0.3f, 1});
  quad({120, 0, 160, 120}, {1, 0, 1, 0.5f});  // a label over it, blended
  loading.batches.push_back({nullptr, 6, 18, false, {}});
  ui.layers = {loading, below};

  const auto full = Frame();
  const int drawsAll = renderer_->stats().drawCalls;
  EXPECT_EQ(renderer_->stats().cameras, 1);
  ui.layers[0].coverIndex = cover;
  const auto covered = Frame();
  EXPECT_EQ(renderer_->stats().cameras, 0);
  EXPECT_EQ(renderer_->stats().drawCalls, 1);  // the cover and the label: one batch
  EXPECT_LT(renderer_->stats().drawCalls, drawsAll);
  EXPECT_EQ(renderer_->stats().triangles, 4);
  for (const glm::ivec2 at :
       {glm::ivec2(20, 20), glm::ivec2(60, 60), glm::ivec2(100, 60), glm::ivec2(140, 60)}) {
    EXPECT_EQ(covered->GetPixel(at.x, at.y), full->GetPixel(at.x, at.y)) << at.x << "," << at.y;
  }
  ExpectColor(*covered, 60, 60, {0.3f, 0.3f, 0.3f});
  ExpectColor(*covered, 140, 60, {0.65f, 0.15f, 0.65f}, 3.0f / 255);
}

TEST_F(RenderSystemTest, TheSceneUnderAnOpaquePanelIsMaskedWithoutChangingAPixel) {
  // A lit box behind an opaque panel: the panel's depth goes first, so the box is rejected
  // under it before it is shaded. The picture is the same as unmasked, at full size and with
  // the scene stretched from half size (where the mask stays clear of the panel's edge).
  Shape("Box", Flat({1, 0, 0, 1}), {0, 0, 10}, glm::vec3(14));  // fills the view
  UiDrawList& ui = e_->Singleton<UiDrawList>();
  const glm::vec4 rect(40, 30, 110, 90);
  for (const glm::vec2 p : {glm::vec2(rect.x, rect.y), glm::vec2(rect.z, rect.y),
                            glm::vec2(rect.z, rect.w), glm::vec2(rect.x, rect.w)}) {
    ui.vertices.push_back({p, {0, 0}, {0.2f, 0.6f, 0.2f, 1}});
  }
  ui.indices = {0, 1, 2, 0, 2, 3};
  UiLayer panel;
  panel.batches.push_back({nullptr, 0, 6, false, {}});
  for (const float scale : {1.0f, 0.5f}) {
    renderer_->renderScale = scale;
    panel.opaqueRects.clear();
    ui.layers = {panel};
    const auto plain = Frame();
    const int draws = renderer_->stats().drawCalls;
    panel.opaqueRects.push_back(rect);
    ui.layers = {panel};
    const auto masked = Frame();
    EXPECT_EQ(renderer_->stats().drawCalls, draws + 1) << "the mask is one draw";
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(masked->GetPixel(x, y), plain->GetPixel(x, y))
            << "at " << x << "," << y << ", scale " << scale;
      }
    }
  }
}

TEST_F(RenderSystemTest, ScreenshotsAreWrittenAsPngFiles) {
  Shape("Box", Flat({1, 0, 0, 1}), {0, 0, 5});
  const auto img = Frame();
  const std::string path = ::testing::TempDir() + "/render_test_shot.png";
  std::string error;
  ASSERT_TRUE(img->SavePng(path, &error)) << error;
  const auto back = Texture::Load(path, &error);
  ASSERT_NE(back, nullptr) << error;
  ASSERT_EQ(back->width(), kW);
  for (int y : {0, kH / 2, kH - 1}) {
    // Compared exactly, since PNG is lossless and the picture must survive the round trip
    // unchanged.
    for (int x : {0, kW / 2, kW - 1}) EXPECT_EQ(back->GetPixel(x, y), img->GetPixel(x, y));
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Does not use the fixture, because the context has to be created with the gles option set. It
// skips in the same way where no such context is available.
TEST(RenderSystemEs, OpenGlEsDrawsTheSamePicture) {
  WindowOptions o;
  o.width = kW;
  o.height = kH;
  o.gles = true;
  Log log;
  std::string error;
  auto platform = Platform::CreateOffscreen(o, log, &error);
  if (!platform) GTEST_SKIP() << "no offscreen OpenGL ES context: " << error;
  {
    // The inner block destroys the engine, and with it the GL objects, before the platform that
    // owns the context goes out of scope.
    auto e = test::MakeEngine();
    e->screen().Resize(kW, kH);
    RegisterBuiltInMeshes(e->assets());
    RenderSystem* renderer = RenderSystem::Install(*e, &error);
    ASSERT_NE(renderer, nullptr) << error;
    // Confirms that the option took effect; otherwise the test could pass on a desktop context.
    EXPECT_NE(renderer->contextDescription().find("OpenGL ES"), std::string::npos);
    GameObject* cam = e->CreateObject("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = {0, 0, 0.2f, 1};
    GameObject* box = e->CreateObject("Box");
    box->transform().SetPosition({1, 0, 5});
    auto* r = box->AddComponent<MeshRenderer>();
    r->mesh.ptr = e->assets().Find<Mesh>("Box");
    r->SetSharedMaterial(std::make_shared<Material>("Red", glm::vec4(1, 0, 0, 1), false));
    test::StepFrames(*e, 1);
    const auto img = renderer->ReadPixels();
    const glm::vec3 at = cam->GetComponent<Camera>()->WorldToScreenPoint({1, 0, 5});
    // Placed off-centre, so that a mirrored picture would not pass as it would with a centred box.
    EXPECT_GT(at.x, kW / 2);
    EXPECT_NEAR(img->GetPixel(static_cast<int>(at.x), static_cast<int>(at.y)).r, 1.0f, 2.0f / 255);
    EXPECT_NEAR(img->GetPixel(2, 2).b, 0.2f, 2.0f / 255);
  }
}

}  // namespace
}  // namespace engine

/// Leaks that belong to the GL driver, not to the game (see kDriverPinned).
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  // LeakSanitizer calls this hook by its exact C name, so it needs C linkage and has to stay
  // outside the namespaces. Each line is a pattern matched against the modules, functions and
  // files in a leak's stack.
  return "leak:swrast_dri.so\nleak:libEGL_mesa.so\nleak:libglapi.so\nleak:libLLVM\nleak:libEGL."
         "so\n";
}
