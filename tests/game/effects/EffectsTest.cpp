// The small scene behaviours: spins, bobbing, scrolling, billboards, blinking and timed removal.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/GlowBehaviours.h"
#include "game/effects/InterfaceEffects.h"
#include "game/effects/MotionBehaviours.h"
#include "support/TestSupport.h"

namespace game {
namespace {

constexpr double kFrame = 1.0 / 60.0;

/// Signed difference a − b of two angles in degrees, in (−180, 180].
float AngleDelta(float a, float b) {
  // fmod keeps the sign of a − b and leaves it within a turn, so one correction is enough: 350 and
  // 10 give 340 and then −20, while 10 and 350 give −340 and then 20.
  float d = std::fmod(a - b, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// Each test has its own engine and its own material. The material is shared on purpose: tests look
// at it afterwards to see whether an effect changed its renderer's own copy or the one that other
// objects would use too.
class Effects : public ::testing::Test {
 protected:
  void Step(int frames = 1) { test::StepFrames(*e, frames, kFrame); }

  /// An inactive object to fit with components before it is switched on.
  engine::GameObject* Object(const char* name) {
    engine::GameObject* go = e->CreateObject(name);
    // Switched off before any component is added, so a behaviour is first enabled by the test's
    // SetActive(true), when its fields already hold the test's values.
    go->SetActive(false);
    return go;
  }
  engine::MeshRenderer* Box(engine::GameObject* go) {
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh.ptr = engine::MeshFactory::Box();
    r->SetSharedMaterial(shared);
    return r;
  }

  std::unique_ptr<engine::Engine> e = test::MakeEngine();
  std::shared_ptr<engine::Material> shared =
      std::make_shared<engine::Material>("Glow", glm::vec4(1));
};

TEST_F(Effects, LoopRotateSpinsItsAxisAtItsSpeedOneWayOrTheOther) {
  struct Case {
    LoopRotate::rotateType movement;
    int axis;
    float sign;
  } cases[] = {{LoopRotate::rotateType::yRotate, 1, -1.0f},
               {LoopRotate::rotateType::yRotateOpposite, 1, 1.0f},
               {LoopRotate::rotateType::zRotate, 2, -1.0f},
               {LoopRotate::rotateType::zRotateOpposite, 2, 1.0f},
               {LoopRotate::rotateType::xRotate, 0, -1.0f},
               {LoopRotate::rotateType::xRotateOpposite, 0, 1.0f}};
  for (const Case& c : cases) {
    engine::GameObject* go = Object("Spinner");
    auto* spin = go->AddComponent<LoopRotate>();
    spin->movement = c.movement;
    spin->speed = 90.0f;
    go->SetActive(true);
    Step(12);  // 0.2 s: 18°
    const glm::vec3 angles = go->transform().localEulerAngles();
    // The tolerance is a little over one frame's turn, 90 / 60 = 1.5°, so it doesn't matter
    // whether the first frame already turns the object.
    EXPECT_NEAR(AngleDelta(angles[c.axis], 0.0f), c.sign * 18.0f, 1.6f)
        << static_cast<int>(c.movement);
    // Each case removes its spinner and runs a frame before the next one makes an object of the
    // same name.
    e->Destroy(go);
    Step();
  }
}

TEST_F(Effects, RotationTiltsFiveDegreesAndTurnsTwiceAroundEveryEightTenthsOfASecond) {
  engine::GameObject* go = Object("Wheel");
  go->AddComponent<Rotation>();
  go->SetActive(true);
  Step();
  EXPECT_NEAR(go->transform().localEulerAngles().z, 5.0f, 0.01f);
  // The first frame may already have turned the wheel, so the turn is measured from here and not
  // from zero.
  const float start = go->transform().eulerAngles().y;
  Step(6);  // 0.1 s at 900° a second
  // Two turns in 0.8 s are 900° a second, so 0.1 s makes 90°. One frame is 15°, which the
  // tolerance just covers.
  EXPECT_NEAR(AngleDelta(go->transform().eulerAngles().y, start), -90.0f, 16.0f);
}

// The bob rises 0.4 in two seconds and sinks again in the next two: from 1.0 it passes 1.2,
// reaches 1.4 and is back at 1.2 after three seconds.
TEST_F(Effects, ArrowEffectBobsFromWhereverItIsEachTimeItIsEnabled) {
  engine::GameObject* go = Object("Arrow");
  go->transform().SetLocalPosition({0, 1, 0});
  auto* bob = go->AddComponent<ArrowEffect>();
  go->SetActive(true);
  Step(60);  // half way up
  EXPECT_NEAR(go->transform().localPosition().y, 1.2f, 0.01f);
  Step(60);
  EXPECT_NEAR(go->transform().localPosition().y, 1.4f, 0.01f);
  Step(60);
  EXPECT_NEAR(go->transform().localPosition().y, 1.2f, 0.01f) << "and back down";
  // Disabling leaves the arrow where it is. The new bob takes that 1.2 as its base and peaks at
  // 1.6; a remembered first base would give 1.4.
  bob->SetEnabled(false);
  bob->SetEnabled(true);  // a new bob from 1.2
  Step(120);
  EXPECT_NEAR(go->transform().localPosition().y, 1.6f, 0.01f);
}

TEST_F(Effects, RepeatTextureScrollsItsOwnMaterialDiagonallyWithBoth) {
  engine::GameObject* go = Object("Belt");
  engine::MeshRenderer* r = Box(go);
  auto* scroll = go->AddComponent<RepeatTexture>();
  scroll->movement = RepeatTexture::repeatType::Both;
  scroll->scrollSpeed = 0.5f;
  go->SetActive(true);
  Step(60);
  const glm::vec2 offset = r->material()->GetTextureOffset("_MainTex");
  // The offset follows the engine's clock and not the time since the belt was enabled: after about
  // one second at 0.5 it is near 0.5.
  EXPECT_NEAR(offset.x, 0.5f * static_cast<float>(e->time().time()), 1e-4f);
  EXPECT_EQ(offset.x, offset.y);
  EXPECT_EQ(shared->GetTextureOffset("_MainTex"), glm::vec2(0.0f)) << "the shared material stays";
}

TEST_F(Effects, BillboardBarTakesTheMainCameraAfterASwitchAndThenFacesItsWay) {
  engine::GameObject* mainCam = e->CreateObject("Main");
  mainCam->SetTag("MainCamera");
  mainCam->AddComponent<engine::Camera>();
  // The main camera looks a quarter turn away from the cut scene's camera, so the dot products
  // below tell clearly which of the two the bar faces.
  mainCam->transform().SetEulerAngles({0, 90, 0});
  engine::GameObject* cut = e->CreateObject("Cut");
  auto* cutCamera = cut->AddComponent<engine::Camera>();
  engine::GameObject* bar = Object("Bar");
  auto* canvas = bar->AddComponent<engine::Canvas>();
  bar->AddComponent<BillboardBar>()->m_Camera = cutCamera;
  bar->SetActive(true);
  Step();
  // A dot product above 0.999 means the two directions are less than three degrees apart.
  EXPECT_GT(glm::dot(bar->transform().forward(), cut->transform().forward()), 0.999f);
  cut->SetActive(false);  // the cut scene ends
  const glm::quat before = bar->transform().rotation();
  // This frame is spent on finding the new camera and giving it to the canvas as well; the bar
  // turns only in the next one.
  Step();
  EXPECT_EQ(bar->transform().rotation(), before) << "one frame without facing";
  EXPECT_EQ(canvas->worldCamera.get(), mainCam->GetComponent<engine::Camera>());
  Step();
  EXPECT_GT(glm::dot(bar->transform().forward(), mainCam->transform().forward()), 0.999f);
}

TEST_F(Effects, EmissionMBlinksASecondEachWayAndRestartsLitWhenSwitchedOn) {
  engine::GameObject* go = Object("Nose");
  engine::MeshRenderer* r = Box(go);
  go->AddComponent<EmissionM>();
  go->SetActive(true);
  const auto lit = [&] { return r->material()->IsKeywordEnabled("_EMISSION"); };
  // Half a second in, and then whole seconds further: each sample falls in the middle of a lit or
  // dark second, far from the moment of switching.
  Step(30);
  EXPECT_TRUE(lit());
  Step(60);
  EXPECT_FALSE(lit());
  Step(60);
  EXPECT_TRUE(lit());
  EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION")) << "its own material blinks";
  Step(60);
  EXPECT_FALSE(lit());
  // The lamp is dark at this point, so being lit right after the switch, without a frame in
  // between, can only come from the enabling itself.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_TRUE(lit()) << "a new enabling starts lit";
}

// Unlike EmissionM, this one does not start its blinking again when its object is switched back
// on; the keyword stays as the switch-off left it.
TEST_F(Effects, EmissionSMSwitchedOffWhileLitStaysLitAndBlinksNoMore) {
  engine::GameObject* go = Object("Clown");
  auto* r = go->AddComponent<engine::SkinnedMeshRenderer>();
  r->SetSharedMaterial(shared);
  go->AddComponent<EmissionSM>();
  go->SetActive(true);
  Step(30);
  // The switch-off has to fall in a lit second for the rest to mean anything, so the test stops
  // here if it doesn't.
  ASSERT_TRUE(r->material()->IsKeywordEnabled("_EMISSION"));
  go->SetActive(false);
  go->SetActive(true);
  Step(300);
  EXPECT_TRUE(r->material()->IsKeywordEnabled("_EMISSION"));
}

TEST_F(Effects, TimedRemovalWaitsOnGameTimeAndHappensOnce) {
  engine::GameObject* puff = Object("Puff");
  puff->AddComponent<DestroyObject>();  // 1.5 s
  engine::GameObject* sign = Object("Sign");
  sign->AddComponent<DisableObject>();  // 1 s
  puff->SetActive(true);
  sign->SetActive(true);
  Step(30);
  // Half a second of both countdowns has passed. The next 240 frames are four seconds of real
  // time, enough for both to run out if they ignored the time scale.
  e->time().SetTimeScale(0.0f);
  Step(240);
  EXPECT_NE(e->Find("Puff"), nullptr) << "the countdown waits while time stands";
  EXPECT_TRUE(sign->activeSelf());
  e->time().SetTimeScale(1.0f);
  // Game time is now about 1.08 s: past the sign's one second, but short of the puff's 1.5.
  Step(35);
  EXPECT_FALSE(sign->activeSelf());
  sign->SetActive(true);
  Step(60);
  // Looked up by name, because the puff pointer leads to a destroyed object by now.
  EXPECT_EQ(e->Find("Puff"), nullptr);
  Step(120);
  // The sign has been on for three seconds since it was switched on again, three times its delay,
  // so its countdown did not start anew.
  EXPECT_TRUE(sign->activeSelf()) << "switched on again, it stays on";
}

}  // namespace
}  // namespace game

// ---- interface effects -------------------------------------------------------------------------

namespace game {
namespace {

// The resting place is off the origin, so a slide that ignored the panel's own position would show
// in the numbers.
engine::RectTransform* Panel(engine::GameObject* go) {
  auto* rect = go->AddComponent<engine::RectTransform>();
  rect->anchoredPosition = {10.0f, 20.0f};
  return rect;
}

TEST_F(Effects, UISlideInComesAScreenAwayAndCoversAFixedShareOfTheRestEachFrame) {
  struct Case {
    UISlideIn::SlideType type;
    float smooth;
    glm::vec2 firstFrame;  // where the panel is after the first frame
  } cases[] = {
      {UISlideIn::SlideType::FromBottom, 1.0f, {10.0f, 20.0f}},        // arrives at once
      {UISlideIn::SlideType::FromTop, 0.0f, {10.0f, 20.0f + 720.0f}},  // never moves
      {UISlideIn::SlideType::FromLeft, 0.5f, {10.0f - 640.0f, 20.0f}},  // half way: 3t² − 2t³ = ½
      {UISlideIn::SlideType::FromRight, 0.5f, {10.0f + 640.0f, 20.0f}},
  };
  for (const Case& c : cases) {
    engine::GameObject* go = Object("Window");
    engine::RectTransform* rect = Panel(go);
    auto* slide = go->AddComponent<UISlideIn>();
    slide->slideType = c.type;
    slide->smooth = c.smooth;
    go->SetActive(true);
    Step();
    EXPECT_NEAR(rect->anchoredPosition.x, c.firstFrame.x, 1e-3f) << static_cast<int>(c.type);
    EXPECT_NEAR(rect->anchoredPosition.y, c.firstFrame.y, 1e-3f) << static_cast<int>(c.type);
    e->Destroy(go);
    Step();
  }
  // Enabled again before it settled: one more screen away from where it was.
  engine::GameObject* go = Object("Window");
  engine::RectTransform* rect = Panel(go);
  auto* slide = go->AddComponent<UISlideIn>();
  slide->slideType = UISlideIn::SlideType::FromLeft;
  slide->smooth = 0.5f;
  go->SetActive(true);
  Step();
  const float x = rect->anchoredPosition.x;
  slide->SetEnabled(false);
  // The shift happens on enabling, before any frame, and starts from the current place: −630
  // becomes −1910. Disabling did not put the panel back to its resting place.
  slide->SetEnabled(true);
  EXPECT_NEAR(rect->anchoredPosition.x, x - 1280.0f, 1e-3f);
}

TEST_F(Effects, SafeAreaPanelsFollowANotchTheFrameItIsSeen) {
  e->CreateObject("Detector")->AddComponent<SafeAreaDetection>();
  engine::GameObject* go = Object("Hud");
  engine::RectTransform* rect = Panel(go);
  go->AddComponent<SafeAreaPanel>();
  go->SetActive(true);
  EXPECT_EQ(rect->anchorMin, glm::vec2(0.0f));
  EXPECT_EQ(rect->anchorMax, glm::vec2(1.0f));
  // The expected anchors are fractions of the screen: 64 / 1280 = 0.05 on the left, 1248 / 1280 =
  // 0.975 on the right and 684 / 720 = 0.95 at the top.
  e->screen().safeAreaInsets = {64, 0, 32, 36};  // a notch on the left, a bar on top
  e->screen().Resize(1280, 720);
  Step();
  EXPECT_NEAR(rect->anchorMin.x, 64.0f / 1280.0f, 1e-6f);
  EXPECT_NEAR(rect->anchorMax.x, (1280.0f - 32.0f) / 1280.0f, 1e-6f);
  EXPECT_NEAR(rect->anchorMax.y, (720.0f - 36.0f) / 720.0f, 1e-6f);
  go->SetActive(false);  // a disabled panel is no longer told
  e->screen().safeAreaInsets = {0, 0, 0, 0};
  e->screen().Resize(1280, 720);
  Step();
  // The insets are zero again, but the switched-off panel still has the 0.05 it was last given.
  EXPECT_NEAR(rect->anchorMin.x, 64.0f / 1280.0f, 1e-6f);
}

TEST_F(Effects, ADraggedHandleFollowsTheFingerAndAlwaysSnapsBack) {
  engine::GameObject* cam = e->CreateObject("Cam");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->orthographic = true;
  cam->transform().SetPosition({0, 0, -10});
  engine::GameObject* go = Object("Handle");
  go->transform().SetLocalPosition({1.0f, 2.0f, 0.0f});
  auto* drag = go->AddComponent<Drag>();
  std::vector<std::string> events;
  drag->ActionDownEvent.AddListener([&] { events.push_back("down"); });
  drag->ActionMoveEvent.AddListener([&] { events.push_back("move"); });
  drag->ActionUpEvent.AddListener([&] { events.push_back("up"); });
  go->SetActive(true);
  Step();
  engine::PointerEvent press;
  // Pointer positions are made from world points through the camera. The grip is 0.5 to the right
  // of the handle's centre, so dragging it to x = 3.5 must put the centre at 3.0.
  press.position = glm::vec2(camera->WorldToScreenPoint({1.5f, 2.0f, 0.0f}));
  drag->OnPointerDown(press);
  engine::PointerEvent held = press;
  held.position = glm::vec2(camera->WorldToScreenPoint({3.5f, 0.0f, 0.0f}));
  drag->OnPointerDrag(held);
  EXPECT_NEAR(go->transform().position().x, 3.0f, 1e-3f) << "the grip offset is kept";
  EXPECT_NEAR(go->transform().position().y, 0.0f, 1e-3f);
  // Dragging also moves the handle in depth, which was 0 before; the release below has to undo
  // that too.
  EXPECT_NEAR(go->transform().position().z, 0.889f, 1e-6f);
  // Hidden beforehand, so that a visible cursor after the release proves that the release showed
  // it.
  e->input().SetCursorVisible(false);
  drag->OnPointerUp(held);
  // Compared exactly, since the handle goes back to the position it had and not to one worked out
  // again.
  EXPECT_EQ(go->transform().localPosition(), glm::vec3(1.0f, 2.0f, 0.0f));
  EXPECT_TRUE(e->input().cursorVisible());
  EXPECT_EQ(events, (std::vector<std::string>{"down", "move", "up"}));
}

TEST_F(Effects, ScrollingBackgroundsMoveAndComeBackWhenSwitchedOff) {
  engine::GameObject* strip = Object("Strip");
  auto* scroll = strip->AddComponent<ScrollScript>();  // 3 units a second toward −x
  (void)scroll;
  strip->SetActive(true);
  Step(60);
  // Three units a second move 0.05 a frame, so the tolerance allows for a single frame more or
  // less.
  EXPECT_NEAR(strip->transform().localPosition().x, -3.0f, 0.06f);

  engine::GameObject* bg = Object("Sky");
  Box(bg);
  // This effect scrolls the shared material itself, unlike RepeatTexture. The 0.3 is there to be
  // lost: scrolling sets y to 0, and switching off has to bring it back.
  shared->SetTextureOffset("_MainTex", {0.0f, 0.3f});
  auto* sky = bg->AddComponent<bgScrollling>();
  sky->speed = 0.25f;
  bg->SetActive(true);
  Step(30);
  // The engine's whole time counts, including the second spent on the strip: about 1.5 s at 0.25
  // gives an offset near 0.375, which fmod would wrap at 1.
  const float t = static_cast<float>(e->time().time());
  EXPECT_NEAR(shared->GetTextureOffset("_MainTex").x, std::fmod(t * 0.25f, 1.0f), 1e-4f);
  EXPECT_EQ(shared->GetTextureOffset("_MainTex").y, 0.0f);
  sky->SetEnabled(false);
  EXPECT_EQ(shared->GetTextureOffset("_MainTex"), glm::vec2(0.0f, 0.3f)) << "back where it was";
}

TEST_F(Effects, ButtonEffectWigglesBetweenPlusAndMinusFiveDegrees) {
  engine::GameObject* go = Object("Play");
  go->AddComponent<ButtonEffect>();
  go->SetActive(true);
  float low = 1e9f;
  float high = -1e9f;
  for (int i = 0; i < 60; ++i) {
    Step();
    // AngleDelta turns an angle read as 355 into −5, so the lower end of the swing is found as a
    // negative number.
    const float z = AngleDelta(go->transform().eulerAngles().z, 0.0f);
    low = std::min(low, z);
    high = std::max(high, z);
  }
  // A frame need not fall exactly on the end of a swing, hence the wide tolerance.
  EXPECT_NEAR(low, -5.0f, 0.8f);
  EXPECT_NEAR(high, 5.0f, 0.8f);
}

}  // namespace
}  // namespace game
