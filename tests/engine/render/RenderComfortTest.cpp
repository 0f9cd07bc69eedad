// The picture settings of the renderer: the brightness pass over the 3D picture and the spot
// cones taken per pixel on merged static geometry.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "support/TestSupport.h"

namespace engine {
namespace {

constexpr int kW = 160;
constexpr int kH = 120;

class RenderComfortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    Log log;
    std::string error;
    platform_ = Platform::CreateOffscreen(o, log, &error);
    if (!platform_) GTEST_SKIP() << "no offscreen GL context: " << error;
    e_ = test::MakeEngine();
    e_->screen().Resize(kW, kH);
    RegisterBuiltInMeshes(e_->assets());
    renderer_ = RenderSystem::Install(*e_, &error);
    ASSERT_NE(renderer_, nullptr) << error;
    GameObject* cam = e_->CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    camera_ = cam->AddComponent<Camera>();
    camera_->backgroundColor = {0, 0, 0, 1};
  }
  void TearDown() override {
    e_.reset();
    platform_.reset();
  }
  MeshRenderer* Shape(const char* mesh, std::shared_ptr<Material> m, const glm::vec3& pos,
                      const glm::vec3& scale) {
    GameObject* go = e_->CreateObject(mesh);
    go->transform().SetPosition(pos);
    go->transform().SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh.ptr = e_->assets().Find<Mesh>(mesh);
    r->SetSharedMaterial(std::move(m));
    return r;
  }
  std::shared_ptr<Texture> Frame() {
    test::StepFrames(*e_, 1);
    return renderer_->ReadPixels();
  }
  /// A torch 3 m up looking straight down (a 40° spot reaching 12 m), where the camera is.
  void AddTorch() {
    GameObject* torch = e_->CreateObject("Torch");
    torch->transform().SetPosition({0, 3, 0});
    torch->transform().SetEulerAngles({90, 0, 0});
    auto* light = torch->AddComponent<Light>();
    light->type = LightType::Spot;
    light->spotAngle = 40.0f;
    light->range = 12.0f;
    light->intensity = 1.5f;
  }

  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Engine> e_;
  RenderSystem* renderer_ = nullptr;
  Camera* camera_ = nullptr;
};

TEST_F(RenderComfortTest, BrightnessBendsThePictureAndKeepsBlackAndWhite) {
  // Left half a grey quad, right half a white one, the black background above and below.
  Shape("Quad", std::make_shared<Material>("Grey", glm::vec4(0.2f, 0.2f, 0.2f, 1), false),
        {-1, 0, 2}, glm::vec3(2.0f, 1.0f, 1.0f));
  Shape("Quad", std::make_shared<Material>("White", glm::vec4(1.0f), false), {1, 0, 2},
        glm::vec3(2.0f, 1.0f, 1.0f));
  const float tol = 2.5f / 255.0f;
  struct Case {
    float brightness;
    float grey;  // as drawn
  };
  const Case cases[] = {{1.0f, 0.2f},
                        {2.0f, std::sqrt(0.2f)},
                        {0.5f, 0.04f},
                        {1.6f, RenderSystem::BrightnessCurve(0.2f, 1.6f)},
                        {9.0f, RenderSystem::BrightnessCurve(0.2f, RenderSystem::kMaxBrightness)}};
  for (const Case& c : cases) {
    renderer_->brightness = c.brightness;
    const auto img = Frame();
    EXPECT_NEAR(img->GetPixel(kW / 4, kH / 2).r, c.grey, tol) << "brightness " << c.brightness;
    EXPECT_NEAR(img->GetPixel(3 * kW / 4, kH / 2).g, 1.0f, tol) << "white stays white";
    EXPECT_NEAR(img->GetPixel(kW / 2, 3).b, 0.0f, tol) << "black stays black";
    EXPECT_EQ(renderer_->stats().drawCalls, 2) << "at full size the curve costs no pass";
  }
  // The curve rises with the brightness over the whole range, near x^(1/brightness).
  for (int tenths = 5; tenths < 25; ++tenths) {
    const float b = static_cast<float>(tenths) / 10.0f;
    EXPECT_LT(RenderSystem::BrightnessCurve(0.2f, b), RenderSystem::BrightnessCurve(0.2f, b + 0.1f))
        << b;
    EXPECT_NEAR(RenderSystem::BrightnessCurve(0.2f, b), std::pow(0.2f, 1.0f / b), 0.05f) << b;
  }
  // A scaled scene takes the same curve in the pass that stretches it.
  renderer_->brightness = 2.0f;
  renderer_->renderScale = 0.5f;
  const auto scaled = Frame();
  EXPECT_NEAR(scaled->GetPixel(kW / 4, kH / 2).r, std::sqrt(0.2f), tol);
  EXPECT_NEAR(scaled->GetPixel(3 * kW / 4, kH / 2).g, 1.0f, tol);
  EXPECT_EQ(renderer_->stats().drawCalls, 3) << "the stretching pass";
}

TEST_F(RenderComfortTest, ATorchOnABigStaticFloorDrawsARoundPoolWhenItsConeIsPerPixel) {
  // A torch looking straight down from the camera onto a 20 m floor merged as static geometry
  // (cells of about a metre); its pool's soft edge, about a metre out, passes through a ring of
  // pixels around the centre. Per vertex the cone is sampled at the cells' corners (a diamond);
  // per pixel the ring is even.
  camera_->transform().SetPosition({0, 3, 0});
  camera_->transform().SetEulerAngles({90, 0, 0});
  e_->CreateObject("Settings")->AddComponent<RenderSettings>()->ambientLight = {0, 0, 0, 1};
  auto floor = std::make_shared<Material>("Floor", glm::vec4(0.8f, 0.8f, 0.8f, 1), true);
  Shape("Plane", floor, {0.3f, 0, 0.2f}, glm::vec3(2.0f))->gameObject().SetStatic(true);
  AddTorch();

  struct Ring {
    float centre, lo, hi;
  };
  const auto ring = [&](int pixelLights) {
    renderer_->pixelLights = pixelLights;
    const auto img = Frame();
    // The picture between pixel centres, bilinear.
    const auto at = [&](glm::vec2 p) {
      p -= 0.5f;
      const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
      const float fx = p.x - static_cast<float>(x), fy = p.y - static_cast<float>(y);
      const auto v = [&](int dx, int dy) { return img->GetPixel(x + dx, y + dy).r; };
      return glm::mix(glm::mix(v(0, 0), v(1, 0), fx), glm::mix(v(0, 1), v(1, 1), fx), fy);
    };
    Ring out{at({kW / 2.0f, kH / 2.0f}), 1.0f, 0.0f};
    for (int i = 0; i < 16; ++i) {
      const float a = static_cast<float>(i) * 0.3927f + 0.1f;
      const glm::vec3 s =
          camera_->WorldToScreenPoint({1.04f * std::cos(a), 0, 1.04f * std::sin(a)});
      const float v = at({s.x, s.y});
      out.lo = std::min(out.lo, v);
      out.hi = std::max(out.hi, v);
    }
    return out;
  };
  const Ring vertex = ring(0);
  const Ring pixel = ring(1);
  EXPECT_EQ(renderer_->stats().drawCalls, 1) << "the floor is one merged draw";
  EXPECT_GT(pixel.centre, 0.5f) << "the pool is lit";
  EXPECT_LT(pixel.hi, pixel.centre - 0.2f) << "the ring is on its edge";
  EXPECT_GT(pixel.lo, 0.05f) << "and not outside it";
  EXPECT_LT(pixel.hi - pixel.lo, 0.04f) << "round per pixel";
  EXPECT_GT(vertex.hi - vertex.lo, 3.0f * (pixel.hi - pixel.lo)) << "a diamond per vertex";
}

TEST_F(RenderComfortTest,
       WhatTheConesEdgeMissesInAMergedBatchIsDrawnPerVertexApartWithTheSamePixels) {
  // One merged batch: a floor the torch's pool edge crosses, and a box beside it that the cone
  // misses and a box inside its full beam. Only the floor needs the cone per pixel; the other
  // two are drawn apart, per vertex, which is exact for them.
  camera_->transform().SetPosition({0, 3, 0});
  camera_->transform().SetEulerAngles({90, 0, 0});
  e_->CreateObject("Settings")->AddComponent<RenderSettings>()->ambientLight = {0.2f, 0.2f, 0.2f,
                                                                                1};
  auto grey = std::make_shared<Material>("Grey", glm::vec4(0.8f, 0.8f, 0.8f, 1), true);
  Shape("Plane", grey, {0.3f, 0, 0.2f}, glm::vec3(0.5f))->gameObject().SetStatic(true);
  Shape("Box", grey, {1.5f, 0.3f, 0}, glm::vec3(0.4f))->gameObject().SetStatic(true);
  Shape("Box", grey, {0, 0.3f, 0}, glm::vec3(0.2f))->gameObject().SetStatic(true);
  AddTorch();
  GameObject* lamp = e_->CreateObject("Lamp");  // lights the box beside the pool
  lamp->transform().SetPosition({1.5f, 1.5f, 0});
  lamp->AddComponent<Light>()->range = 4.0f;

  renderer_->pixelLights = 0;
  const auto vertex = Frame();
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
  renderer_->pixelLights = 1;
  const auto pixel = Frame();
  EXPECT_EQ(renderer_->stats().drawCalls, 2) << "the floor apart from the two boxes";
  int boxPixels = 0, floorDiffers = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const glm::vec3 world = camera_->ScreenToWorldPoint({x + 0.5f, y + 0.5f, 2.45f});
      const bool sideBox = std::abs(world.x - 1.5f) < 0.15f && std::abs(world.z) < 0.15f;
      const bool beamBox = std::abs(world.x) < 0.05f && std::abs(world.z) < 0.05f;
      const glm::vec4 a = vertex->GetPixel(x, y), b = pixel->GetPixel(x, y);
      if (sideBox || beamBox) {
        ++boxPixels;
        EXPECT_NEAR(a.r, b.r, 1.5f / 255) << "a box at " << x << "," << y;
      } else if (std::abs(a.r - b.r) > 3.0f / 255) {
        ++floorDiffers;
      }
    }
  }
  EXPECT_GT(boxPixels, 20);
  EXPECT_GT(floorDiffers, 20) << "the floor's pool is round per pixel, not a diamond";
}

}  // namespace
}  // namespace engine
