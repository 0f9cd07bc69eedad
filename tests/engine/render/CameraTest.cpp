/*
 * Checks how a camera converts between world and screen space, and which camera counts as the main
 * one. The fixture gives each case a fresh engine with an 800 by 600 screen, which is where
 * expected values such as the centre (400, 300) come from. Parameterised cases repeat the same
 * checks over perspective and orthographic poses, while the plain ones pin down signs, sizes and
 * selection order.
 */
#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"
#include "engine/render/Camera.h"
#include "support/TestSupport.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e_ = test::MakeEngine();
    e_->screen().Resize(800, 600);
  }
  Camera* MakeCamera(const char* name, const glm::vec3& pos, const glm::vec3& euler) {
    GameObject* go = e_->CreateObject(name);
    go->transform().SetPosition(pos);
    go->transform().SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
  std::unique_ptr<Engine> e_;
};

// The name becomes the suffix of the generated test's name, so it must be unique and hold only
// letters, digits or underscores.
struct Pose {
  const char* name;
  glm::vec3 position;
  glm::vec3 euler;
  bool orthographic;
};

class CameraPoses : public CameraTest, public ::testing::WithParamInterface<Pose> {};

TEST_P(CameraPoses, ScreenToWorldAndBackReturnsTheSamePoint) {
  Camera* cam = MakeCamera("Cam", GetParam().position, GetParam().euler);
  cam->orthographic = GetParam().orthographic;
  // z is the distance ahead of the camera, without which a pixel would not fix a single world
  // point. y grows upwards, so (10, 590) is near the top left corner.
  for (const glm::vec3 screen :
       {glm::vec3(400, 300, 5), glm::vec3(10, 590, 2.5f), glm::vec3(790, 20, 40)}) {
    const glm::vec3 world = cam->ScreenToWorldPoint(screen);
    const glm::vec3 back = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, screen.x, 1e-2f);
    EXPECT_NEAR(back.y, screen.y, 1e-2f);
    EXPECT_NEAR(back.z, screen.z, 1e-3f);
  }
}

TEST_P(CameraPoses, TheRayThroughTheCentreRunsAlongTheCameraForward) {
  Camera* cam = MakeCamera("Cam", GetParam().position, GetParam().euler);
  cam->orthographic = GetParam().orthographic;
  const Ray ray = cam->ScreenPointToRay({400, 300});
  const glm::vec3 fwd = cam->transform().forward();
  // Between unit vectors a dot product of 1 means the same direction; a reversed ray would give
  // -1.
  EXPECT_NEAR(glm::dot(ray.direction, fwd), 1.0f, 1e-4f);
  // It starts on the near plane, straight ahead of the camera.
  EXPECT_NEAR(glm::length(ray.origin - (GetParam().position + fwd * cam->nearClipPlane)), 0.0f,
              1e-3f);
}

TEST_P(CameraPoses, ThingsToTheCameraRightShowOnTheRightOfTheScreen) {
  Camera* cam = MakeCamera("Cam", GetParam().position, GetParam().euler);
  cam->orthographic = GetParam().orthographic;
  const Transform& t = cam->transform();
  const glm::vec3 ahead = t.position() + t.forward() * 10.0f;
  EXPECT_GT(cam->WorldToScreenPoint(ahead + t.right()).x, 400.0f);
  EXPECT_GT(cam->WorldToScreenPoint(ahead + t.up()).y, 300.0f);
  EXPECT_NEAR(cam->WorldToScreenPoint(ahead).z, 10.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, CameraPoses,
    ::testing::Values(Pose{"AtOriginAlongZ", {0, 0, 0}, {0, 0, 0}, false},
                      Pose{"HeadingNinety", {3, 1.7f, -2}, {0, 90, 0}, false},
                      Pose{"LookingDownTilted", {1, 10, 1}, {60, 30, 0}, false},
                      Pose{"Orthographic", {0, 0, -10}, {0, 0, 0}, true},
                      Pose{"OrthographicRolled", {2, 3, 4}, {10, 200, 15}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, WorldXIsOnTheRightWhenLookingAlongZ) {
  Camera* cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, 400.0f);
  EXPECT_LT(cam->WorldToScreenPoint({-1, 0, 5}).x, 400.0f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
  Camera* cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  cam->orthographic = true;
  cam->orthographicSize = 4.0f;
  // With size 4 the top edge lies 4 above the centre and the bottom edge 4 below, a view 8 units
  // tall.
  EXPECT_NEAR(cam->ScreenToWorldPoint({400, 600, 0}).y, 4.0f, 1e-4f);
  EXPECT_NEAR(cam->ScreenToWorldPoint({400, 0, 0}).y, -4.0f, 1e-4f);
  // Width follows the 4:3 screen.
  EXPECT_NEAR(cam->ScreenToWorldPoint({800, 300, 0}).x, 4.0f * 800.0f / 600.0f, 1e-4f);
  // At depth 0 the point lies in the camera's own plane.
  EXPECT_NEAR(cam->ScreenToWorldPoint({400, 300, 0}).z, 0.0f, 1e-5f);
}

TEST_F(CameraTest, AViewportConvertsWithinItsOwnPartOfTheScreen) {
  Camera* cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  // The viewport is in fractions of the screen: x 0.5 and width 0.5 cover pixels 400 to 800.
  // Screen points still count from the whole screen's edge, so the centre is 400 + 400 / 2 = 600.
  cam->viewport = {0.5f, 0.0f, 0.5f, 1.0f};
  EXPECT_EQ(cam->pixelSize(), glm::vec2(400, 600));
  const glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 5});
  EXPECT_NEAR(centre.x, 600.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledActiveCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = MakeCamera("Other", {}, {});
  Camera* first = MakeCamera("Main", {}, {});
  first->gameObject().SetTag("MainCamera");
  Camera* second = MakeCamera("Main2", {}, {});
  second->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), first);
  // Each step rules out the current choice in a different way, first by disabling the component,
  // then by deactivating its object. The untagged camera stays enabled but is not a fallback,
  // hence the null at the end.
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  second->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  (void)untagged;
}

}  // namespace
}  // namespace engine
