/*
 * Loads the game's own TouchControls prefab into a 1280 × 720 touch world and checks that its
 * layout and wiring work together. Fingers go in through the engine's input, the prefab's buttons,
 * stick and look area turn them into named buttons and axes, and the tests read those from
 * VirtualInput. Positions are taken from the laid-out elements, so the prefab can be rearranged as
 * long as the buttons stay on the right and the stick at the bottom left.
 */
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "TouchFixture.h"
#include "engine/core/Transform.h"
#include "engine/modules/EngineComponents.h"
#include "kit/touch/TouchButton.h"
#include "kit/touch/TouchJoystick.h"
#include "kit/touch/TouchKit.h"
#include "kit/touch/TouchLookArea.h"

namespace {

using kit::touch::VirtualInput;

/// An engine on the game's own assets, with the TouchControls prefab loaded.
std::unique_ptr<engine::Engine> GameAssetsEngine() {
  // Component types are registered before any scene is loaded, since the prefab refers to them by
  // name.
  engine::RegisterEngineComponents();
  kit::touch::RegisterTouchKitComponents();
  engine::Engine::Config config;
  config.assetDir = std::filesystem::path(GREASEPAINT_TEST_ASSETS) / ".." / ".." / "assets";
  auto e = std::make_unique<engine::Engine>(engine::Services::ForTests(), config);
  kit::touch::RegisterTouchKitSprites(e->assets());
  return e;
}

struct PrefabWorld : touchtest::TouchWorld {
  explicit PrefabWorld(glm::vec4 insets = {0, 0, 0, 0}) : TouchWorld(GameAssetsEngine()) {
    // The insets and size are set before the prefab is loaded, so its first layout already sees
    // them.
    e->screen().safeAreaInsets = insets;
    e->screen().Resize(1280, 720);
    e->scenes().LoadFromText("Controls", R"({"objects": [{"prefab": "TouchControls"}]})");
    canvas = e->Find("TouchControls");
  }
  // Finds an element by its path below the canvas, or gives null if there is none; CentreOf needs
  // one that exists.
  engine::GameObject* At(const char* path) {
    engine::Transform* t = canvas->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
};

TEST(TouchControlsPrefabTest, TheLookAreaComesFirstAndTheCanvasSitsAboveTheHud) {
  PrefabWorld w;
  ASSERT_NE(w.canvas, nullptr);
  EXPECT_GT(w.canvas->GetComponent<engine::Canvas>()->sortingOrder, 0);
  engine::Transform* first = w.canvas->transform().GetChild(0);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->gameObject().GetComponent<kit::touch::TouchLookArea>(), nullptr);
  auto* stick = w.canvas->GetComponentInChildren<kit::touch::TouchJoystick>();
  ASSERT_NE(stick, nullptr);
  EXPECT_NE(stick->base.get(), nullptr);
  EXPECT_NE(stick->knob.get(), nullptr);
}

// A press on each button's label reaches the button (labels take no presses of their own).
TEST(TouchControlsPrefabTest, EachButtonHoldsItsOwnNameWhenItsLabelIsPressed) {
  for (const char* name : {"Interact", "Jump", "Crouch"}) {
    // A new world for each button, so no press or release carries over from the one before.
    PrefabWorld w;
    const std::string path = std::string("SafeArea/") + name;
    engine::GameObject* button = w.At(path.c_str());
    ASSERT_NE(button, nullptr) << name;
    const glm::vec2 at = w.CentreOf(button);
    EXPECT_GT(at.x, 640) << name << " is not on the right";
    w.Finger(4, at);
    for (const char* other : {"Interact", "Jump", "Crouch"}) {
      EXPECT_EQ(w.vi->GetButtonDown(other), other == std::string(name)) << name << " / " << other;
    }
    // The look area must not receive the press as well, or tapping a button would turn the view.
    EXPECT_EQ(w.vi->GetAxis(VirtualInput::kCameraX), 0.0f);
    w.Finger(4, at, false);
    EXPECT_TRUE(w.vi->GetButtonUp(name));
  }
}

// Walking with the stick (bottom left) and looking on the rest of the screen at once.
TEST(TouchControlsPrefabTest, TheStickAndTheLookAreaWorkWithTwoFingers) {
  PrefabWorld w;
  const glm::vec2 rest = w.CentreOf(w.At("SafeArea/MoveStick/Base"));
  EXPECT_LT(rest.x, 640);
  EXPECT_LT(rest.y, 360);
  w.e->input().SetFinger(0, rest + glm::vec2(30, 20), true);
  w.e->input().SetFinger(1, {800, 500}, true);
  w.Step();
  // The base floats to where the finger landed, so the drag is (0, 180): straight up and past full
  // deflection, though the finger is 30 px right of the rest place.
  w.e->input().SetFinger(0, rest + glm::vec2(30, 200), true);
  w.e->input().SetFinger(1, {850, 500}, true);
  w.Step();
  EXPECT_NEAR(w.vi->GetAxis(VirtualInput::kVertical), 1.0f, 1e-4f);
  EXPECT_NEAR(w.vi->GetAxis(VirtualInput::kHorizontal), 0.0f, 1e-4f);
  // The look finger moved 50 px in this frame, which reads as 5 units.
  EXPECT_NEAR(w.vi->GetAxis(VirtualInput::kCameraX), 5.0f, 1e-4f);
  w.e->input().SetFinger(0, rest + glm::vec2(30, 200), false);
  w.e->input().SetFinger(1, {850, 500}, false);
  w.Step(2);
  EXPECT_EQ(w.vi->GetAxis(VirtualInput::kVertical), 0.0f);
  EXPECT_NEAR(glm::distance(w.CentreOf(w.At("SafeArea/MoveStick/Base")), rest), 0.0f, 1e-3f);
}

TEST(TouchControlsPrefabTest, TheControlsKeepOutOfTheNotch) {
  glm::vec2 stick, jump;
  {
    PrefabWorld plain;
    stick = plain.CentreOf(plain.At("SafeArea/MoveStick/Base"));
    jump = plain.CentreOf(plain.At("SafeArea/Jump"));
  }
  PrefabWorld notched({90, 0, 60, 0});  // left and right insets
  // The left inset pushes the stick 90 px right and the right inset pulls the button 60 px left.
  EXPECT_NEAR(notched.CentreOf(notched.At("SafeArea/MoveStick/Base")).x, stick.x + 90, 1e-3f);
  EXPECT_NEAR(notched.CentreOf(notched.At("SafeArea/Jump")).x, jump.x - 60, 1e-3f);
}

}  // namespace
