#include <functional>

#include <gtest/gtest.h>

#include "TouchFixture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "kit/touch/TouchJoystick.h"
#include "kit/touch/TouchKit.h"
#include "kit/touch/TouchLookArea.h"

namespace {

using kit::touch::TouchJoystick;
using kit::touch::TouchLookArea;
using kit::touch::VirtualInput;

/// Counts the calls of its operation "Count" (a game operation bound to onDrag in scene data).
class DragCounter final : public engine::Behaviour {
 public:
  int calls = 0;
  void Count() { ++calls; }
  void Reflect(engine::Reflector& r) override { r.Operation("Count", this, &DragCounter::Count); }
};

constexpr const char* kLookScene = R"({"objects": [
  {"name": "Controls", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "LookArea", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": "#ffffff00"},
      {"type": "TouchLookArea", "onDrag": [{"target": "/Player", "op": "Count"}]}]}]},
  {"name": "Player", "components": [{"type": "DragCounter"}]}
]})";

struct LookWorld : touchtest::TouchWorld {
  TouchLookArea* look = nullptr;
  DragCounter* counter = nullptr;
  LookWorld() {
    kit::touch::RegisterTouchKitComponents();
    engine::ComponentRegistry::Global().Register<DragCounter>("DragCounter");
    e->scenes().LoadFromText("Look", kLookScene);
    look = e->Find("LookArea")->GetComponent<TouchLookArea>();
    counter = e->Find("Player")->GetComponent<DragCounter>();
  }
  glm::vec2 Camera() const {
    return {vi->GetAxis(VirtualInput::kCameraX), vi->GetAxis(VirtualInput::kCameraY)};
  }
};

// The camera axes carry this frame's drag in "Mouse X" units and read 0 in frames without
// movement; the scene-bound onDrag runs once in each frame that moved.
TEST(TouchLookAreaTest, ADragFeedsTheCameraAxesFrameByFrameAndRaisesOnDrag) {
  LookWorld w;
  w.Finger(3, {600, 400});
  EXPECT_EQ(w.Camera(), glm::vec2(0.0f));
  w.Finger(3, {620, 390});
  EXPECT_NEAR(w.Camera().x, 2.0f, 1e-5f);
  EXPECT_NEAR(w.Camera().y, -1.0f, 1e-5f);
  EXPECT_EQ(w.counter->calls, 1);
  w.Step();  // held still
  EXPECT_EQ(w.Camera(), glm::vec2(0.0f));
  EXPECT_EQ(w.counter->calls, 1);
  w.Finger(4, {100, 100});  // a second finger on the area is not followed
  w.Finger(4, {160, 100});
  w.Finger(4, {160, 100}, false);
  EXPECT_EQ(w.Camera(), glm::vec2(0.0f));
  EXPECT_EQ(w.counter->calls, 1);
  w.Finger(3, {600, 400});
  EXPECT_NEAR(w.Camera().x, -2.0f, 1e-5f);
  EXPECT_NEAR(w.Camera().y, 1.0f, 1e-5f);
  w.Finger(3, {630, 400}, false);  // the last move before the lift still turns
  EXPECT_NEAR(w.Camera().x, 3.0f, 1e-5f);
  EXPECT_EQ(w.counter->calls, 3);
  w.Step();
  EXPECT_EQ(w.Camera(), glm::vec2(0.0f));
  EXPECT_FALSE(w.look->isDragging());
}

TEST(TouchLookAreaTest, TheDragIsScaledToTheScreenHeight) {
  struct Case {
    const char* name;
    glm::ivec2 screen;
    float referenceHeight;
    float cameraX;  // for a 40-pixel drag
  };
  const Case cases[] = {
      {"at the reference height a pixel is a pixel", {1280, 720}, 720, 4.0f},
      {"a screen twice as tall turns half as far per pixel", {2560, 1440}, 720, 2.0f},
      {"reference height 0 keeps plain pixels", {2560, 1440}, 0, 4.0f},
  };
  for (const Case& c : cases) {
    LookWorld w;
    w.e->screen().Resize(c.screen.x, c.screen.y);
    w.look->referenceHeight = c.referenceHeight;
    w.Finger(1, {500, 500});
    w.Finger(1, {540, 500});
    EXPECT_NEAR(w.Camera().x, c.cameraX, 1e-5f) << c.name;
  }
}

TEST(TouchLookAreaTest, HidingTheAreaWhileDraggingDropsTheDrag) {
  LookWorld w;
  w.Finger(1, {500, 500});
  w.e->input().SetFinger(1, {560, 500}, true);
  w.look->SetEnabled(false);  // hidden before the frame that would read the move
  w.Step();
  EXPECT_EQ(w.Camera(), glm::vec2(0.0f));
  w.look->SetEnabled(true);
  w.Finger(1, {600, 500});  // the same finger, still down: no longer followed
  EXPECT_EQ(w.Camera(), glm::vec2(0.0f));
  EXPECT_EQ(w.counter->calls, 0);
}

// One finger walks with the stick while another looks: each control follows only its own
// finger, in the same frames, and lifting one leaves the other working.
TEST(TouchLookAreaTest, OneFingerOnTheStickAndOneOnTheLookAreaBothWork) {
  touchtest::TouchWorld w;
  w.Canvas();
  auto* look = w.FullScreen("LookArea")->AddComponent<TouchLookArea>();
  auto* zone = w.Element("MoveStick", w.canvas, {200, 200}, {400, 400});
  auto* stick = zone->AddComponent<TouchJoystick>();
  stick->radius = 70;
  int drags = 0;
  look->onDrag.AddListener([&drags] { ++drags; });

  w.e->input().SetFinger(0, {150, 150}, true);
  w.e->input().SetFinger(1, {900, 400}, true);
  w.Step();
  for (int i = 1; i <= 5; ++i) {
    w.e->input().SetFinger(0, {150 + 14.0f * i, 150}, true);
    w.e->input().SetFinger(1, {900 + 30.0f * i, 400 - 10.0f * i}, true);
    w.Step();
    EXPECT_NEAR(w.vi->GetAxis(VirtualInput::kHorizontal), (0.2f * i - 0.1f) / 0.9f, 1e-4f) << i;
    EXPECT_NEAR(w.vi->GetAxis(VirtualInput::kCameraX), 3.0f, 1e-4f) << i;
    EXPECT_NEAR(w.vi->GetAxis(VirtualInput::kCameraY), -1.0f, 1e-4f) << i;
  }
  EXPECT_EQ(drags, 5);
  w.Finger(1, {1050, 350}, false);
  w.Finger(0, {220, 150});
  EXPECT_NEAR(w.vi->GetAxis(VirtualInput::kHorizontal), 1.0f, 1e-4f);
  EXPECT_EQ(w.vi->GetAxis(VirtualInput::kCameraX), 0.0f);
  // A finger landing on the stick zone while the stick is held looks through nothing and
  // steers nothing.
  w.Finger(2, {300, 300});
  w.Finger(2, {350, 300});
  EXPECT_EQ(w.vi->GetAxis(VirtualInput::kCameraX), 0.0f);
  EXPECT_NEAR(w.vi->GetAxis(VirtualInput::kHorizontal), 1.0f, 1e-4f);
  EXPECT_TRUE(stick->isHeld());
}

}  // namespace

// Where the platform looks with a locked pointer (a desktop browser), a mouse press on the area
// locks it; the mouse then turns the view with no button held, until the platform reports the
// lock gone (Escape). Hiding the area while it looks gives the pointer back.
TEST(TouchLookAreaTest, AMousePressLocksThePointerToLookUntilTheLockEnds) {
  LookWorld w;
  engine::Input& in = w.e->input();
  in.SetPointerLockLook(true);
  in.SetDeviceMousePosition({600, 400});
  in.SetDeviceMouseButton(0, true);
  w.Step();
  in.SetDeviceMouseButton(0, false);
  w.Step();
  EXPECT_TRUE(w.look->isMouseLooking());
  EXPECT_EQ(in.cursorLockState(), engine::CursorLockMode::Locked);
  EXPECT_FALSE(in.cursorVisible());

  in.AddDeviceMouseMotion({20, -10});
  w.Step();
  EXPECT_NEAR(w.Camera().x, 2.0f, 1e-5f);
  EXPECT_NEAR(w.Camera().y, -1.0f, 1e-5f);
  EXPECT_EQ(w.counter->calls, 1);  // the level's "first drag" sees the mouse look too
  w.Step();
  EXPECT_EQ(w.Camera(), glm::vec2(0.0f));

  in.SetCursorLockState(engine::CursorLockMode::None);  // the browser let the pointer go
  in.AddDeviceMouseMotion({20, 0});
  w.Step();
  EXPECT_FALSE(w.look->isMouseLooking());
  EXPECT_EQ(w.Camera(), glm::vec2(0.0f));

  in.SetDeviceMouseButton(0, true);  // a new click looks again
  w.Step();
  in.SetDeviceMouseButton(0, false);
  w.Step();
  ASSERT_TRUE(w.look->isMouseLooking());
  w.look->SetEnabled(false);
  EXPECT_EQ(in.cursorLockState(), engine::CursorLockMode::None);
  EXPECT_TRUE(in.cursorVisible());
}

// Elsewhere a mouse press is a drag like a finger's, and the cursor is left alone.
TEST(TouchLookAreaTest, WithoutPointerLockLookTheMouseDragsAndNeverLocks) {
  LookWorld w;
  engine::Input& in = w.e->input();
  in.SetDeviceMousePosition({600, 400});
  in.SetDeviceMouseButton(0, true);
  w.Step();
  in.SetDeviceMousePosition({630, 400});
  w.Step();
  EXPECT_NEAR(w.Camera().x, 3.0f, 1e-5f);
  EXPECT_FALSE(w.look->isMouseLooking());
  EXPECT_EQ(in.cursorLockState(), engine::CursorLockMode::None);
}

namespace {

constexpr const char* kCoveredScene = R"({"objects": [
  {"name": "Hud", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "LookArea", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": "#ffffff00"},
      {"type": "TouchLookArea"}]},
    {"name": "Corner", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.2, 0.2], "sizeDelta": [0, 0]},
      {"type": "Image"}]},
    {"name": "Panel", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [0.3, 0.3], "anchorMax": [0.7, 0.7], "sizeDelta": [0, 0]},
      {"type": "Image"}]}]}
]})";

// Where the platform takes the pointer by itself (a desktop with a mouse and no touch screen),
// the area locks it with no click while play shows it: a panel over the middle of the screen,
// or time standing still, gives the cursor back, and it is taken again when they go. A control
// in a corner covers nothing. The locked mouse looks like a drag.
TEST(TouchLookAreaTest, TheMouseLooksWithNoClickWhileNothingCoversTheArea) {
  touchtest::TouchWorld w;
  kit::touch::RegisterTouchKitComponents();
  w.e->scenes().LoadFromText("Covered", kCoveredScene);
  engine::Input& in = w.e->input();
  in.SetPointerLockAuto(true);
  auto* look = w.e->Find("LookArea")->GetComponent<TouchLookArea>();
  engine::GameObject* panel = &w.e->Find("Hud")->transform().Find("Panel")->gameObject();
  const auto locked = [&] { return in.cursorLockState() == engine::CursorLockMode::Locked; };
  w.Step(2);
  EXPECT_TRUE(look->isMouseLooking());
  EXPECT_TRUE(locked());
  EXPECT_FALSE(in.cursorVisible());
  in.AddDeviceMouseMotion({30, 0});
  w.Step();
  EXPECT_NEAR(w.vi->GetAxis(VirtualInput::kCameraX), 3.0f, 1e-5f);

  struct Cover {
    const char* what;
    std::function<void(bool)> set;
  };
  for (const Cover& c :
       {Cover{"panel", [&](bool on) { panel->SetActive(on); }},
        Cover{"time stopped", [&](bool on) { w.e->time().SetTimeScale(on ? 0.0f : 1.0f); }}}) {
    SCOPED_TRACE(c.what);
    c.set(true);
    w.Step(2);
    EXPECT_FALSE(look->isMouseLooking());
    EXPECT_FALSE(locked());
    EXPECT_TRUE(in.cursorVisible());
    in.AddDeviceMouseMotion({30, 0});
    w.Step();
    EXPECT_EQ(w.vi->GetAxis(VirtualInput::kCameraX), 0.0f) << "the cursor moves, the view not";
    c.set(false);
    w.Step(2);
    EXPECT_TRUE(look->isMouseLooking());
    EXPECT_TRUE(locked());
  }
  // Without the platform's say-so nothing locks by itself.
  look->SetEnabled(false);
  in.SetPointerLockAuto(false);
  look->SetEnabled(true);
  w.Step(2);
  EXPECT_FALSE(locked());
}

}  // namespace
