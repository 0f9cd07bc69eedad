// The spinning model under the finger and the object that watches the pointer.
#include <memory>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiModule.h"
#include "game/effects/MotionBehaviours.h"
#include "game/player/TouchBehaviours.h"
#include "support/TestSupport.h"

namespace game {
namespace {

// A camera facing a model that has a collider, its own spin and the touch control. Tests feed
// device mouse input, step frames and read the model's yaw and spin.
class TouchSpin : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::InstallPhysics(*e);
    engine::InstallUi(*e);
    engine::GameObject* cam = e->CreateObject("Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0, 0, -5});
    model = e->CreateObject("Model");
    // Kept inactive until collider, spin and touch control are all present, so the creation steps
    // find the complete object.
    model->SetActive(false);
    model->AddComponent<engine::BoxCollider>();
    model->AddComponent<ObjectRotation>()->speed = 30.0f;
    touch = model->AddComponent<TouchControl>();
    model->SetActive(true);
    Step();
  }
  void Step(int frames = 1) { test::StepFrames(*e, frames); }
  float Yaw() const { return model->transform().eulerAngles().y; }
  /// The mouse at `x` (pixels) across the model's middle, moved there by `dx` this frame.
  void Mouse(float x, float dx, bool down) {
    // The height stays at 360, level with the model. Position and motion are separate inputs, so a
    // dragging caller must advance both, as the fling test does with x and dx.
    e->input().SetDeviceMousePosition({x, 360.0f});
    e->input().AddDeviceMouseMotion({dx, 0.0f});
    e->input().SetDeviceMouseButton(0, down);
  }

  std::unique_ptr<engine::Engine> e = test::MakeEngine();
  engine::Camera* camera = nullptr;
  engine::GameObject* model = nullptr;
  TouchControl* touch = nullptr;
};

TEST_F(TouchSpin, AFlingTurnsAgainstTheDragAndSlowsAndTheOwnSpinReturnsTenSecondsLater) {
  Step(30);
  EXPECT_NE(Yaw(), 0.0f) << "it spins by itself";
  Mouse(640, 0, true);
  Step();
  EXPECT_FALSE(model->GetComponent<ObjectRotation>()->enabled());
  const float pressed = Yaw();
  Step(2);
  EXPECT_EQ(Yaw(), pressed) << "held still: its own spin is paused, the finger turns nothing";
  float x = 640;
  // Twenty frames of 20 pixels take the pointer from 640 to 1040.
  for (int i = 0; i < 20; ++i) {
    x += 20;
    Mouse(x, 20, true);  // "Mouse X" 2 a frame, to the right
    Step();
  }
  Mouse(x, 0, false);
  Step();
  const float fling = touch->spinSpeed();
  EXPECT_LT(fling, -1.0f) << "a drag to the right turns the model the negative way";
  Step(60);
  EXPECT_LT(touch->spinSpeed(), 0.0f);
  // After 1 s the speed must lie between half the fling and zero: a fling of -4 has to be between
  // -2 and 0 by now.
  EXPECT_GT(touch->spinSpeed(), fling * 0.5f) << "and slows down";
  // 1 + 60 + 480 frames since the release are about 9 s, so the spin is still off. The next 120
  // make about 11 s, past the 10 s wait.
  Step(60 * 8);
  EXPECT_FALSE(model->GetComponent<ObjectRotation>()->enabled());
  Step(60 * 2);
  EXPECT_TRUE(model->GetComponent<ObjectRotation>()->enabled()) << "10 s after the release";
}

TEST_F(TouchSpin, ASecondPressPutsTheRestartOffUntilTenSecondsAfterItsRelease) {
  Mouse(640, 0, true);
  Step();
  Mouse(640, 0, false);
  Step(60 * 6);
  Mouse(640, 0, true);
  Step();
  Mouse(640, 0, false);
  // About 12 s after the first release but 6 s after the second, so a wait counted from the first
  // would already have ended. Five more seconds bring the second to 11 s.
  Step(60 * 6);
  EXPECT_FALSE(model->GetComponent<ObjectRotation>()->enabled()) << "12 s after the first tap";
  EXPECT_EQ(touch->spinSpeed(), 0.0f) << "a tap turns nothing";
  Step(60 * 5);
  EXPECT_TRUE(model->GetComponent<ObjectRotation>()->enabled());
}

TEST_F(TouchSpin, AWatcherUnderThePointerFacesBackTowardTheCamera) {
  engine::GameObject* eye = e->CreateObject("Eye");
  eye->AddComponent<MouseLookAt>();
  eye->transform().SetPosition({0, 0, 5});
  // The pointer is put on the eye's own screen point. The camera looks from z = -5 and the eye is
  // at z = 5, so facing back means forward is close to -z and the dot product close to -1.
  e->input().SetDeviceMousePosition(glm::vec2(camera->WorldToScreenPoint({0, 0, 5})));
  Step();
  EXPECT_LT(glm::dot(eye->transform().forward(), glm::vec3(0, 0, 1)), -0.999f);
  // A point at the eye's depth, 3 units to its right; the cast to vec2 drops the depth from the
  // screen point.
  e->input().SetDeviceMousePosition(glm::vec2(camera->WorldToScreenPoint({3, 0, 5})));
  Step();
  EXPECT_GT(eye->transform().forward().x, 0.1f) << "it follows the pointer to the right";
}

}  // namespace
}  // namespace game
