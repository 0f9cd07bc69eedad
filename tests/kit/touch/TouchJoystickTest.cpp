#include <gtest/gtest.h>

#include "TouchFixture.h"
#include "kit/touch/TouchJoystick.h"

namespace {

using kit::touch::TouchJoystick;
using kit::touch::VirtualInput;

constexpr glm::vec2 kRest{200, 200};  // the base's centre at rest: the zone's centre

/// A 400 × 400 zone at the bottom left, its base (160 × 160) centred in it, the knob in the base.
struct StickWorld : touchtest::TouchWorld {
  engine::GameObject* zone = nullptr;
  engine::GameObject* base = nullptr;
  engine::GameObject* knob = nullptr;
  TouchJoystick* stick = nullptr;
  StickWorld() {
    Canvas();
    zone = Element("MoveStick", canvas, kRest, {400, 400});
    base = Element("Base", zone, {0, 0}, {160, 160});
    base->GetComponent<engine::Image>()->raycastTarget = false;
    knob = Element("Knob", base, {0, 0}, {60, 60});
    knob->GetComponent<engine::Image>()->raycastTarget = false;
    stick = zone->AddComponent<TouchJoystick>();
    stick->base = base->GetComponent<engine::RectTransform>();
    stick->knob = knob->GetComponent<engine::RectTransform>();
    stick->radius = 70;
    stick->deadZone = 0.1f;
  }
  glm::vec2 Axes() const {
    return {vi->GetAxis(VirtualInput::kHorizontal), vi->GetAxis(VirtualInput::kVertical)};
  }
};

TEST(TouchJoystickTest, TheOffsetOverTheRadiusGivesDirectionAndMagnitude) {
  struct Case {
    const char* name;
    glm::vec2 drag;      // from the press point
    glm::vec2 axes;      // Horizontal, Vertical
    glm::vec2 knobMove;  // the knob's offset from the base's centre
  };
  const float half = (0.5f - 0.1f) / 0.9f;  // half the radius, past a dead zone of 0.1
  const Case cases[] = {
      {"full right", {70, 0}, {1, 0}, {70, 0}},
      {"beyond the radius is clamped", {0, -140}, {0, -1}, {0, -70}},
      {"half way grows from the dead zone's edge", {35, 0}, {half, 0}, {35, 0}},
      {"inside the dead zone reads nothing", {5, -3}, {0, 0}, {5, -3}},
      {"diagonal at the radius", {49.4975f, 49.4975f}, {0.70711f, 0.70711f}, {49.4975f, 49.4975f}},
      {"up and left, half way", {-21, 28}, {-0.6f * half, 0.8f * half}, {-21, 28}},
  };
  for (const Case& c : cases) {
    StickWorld w;
    const glm::vec2 press{120, 130};  // away from the rest place: the base floats to it
    w.Finger(1, press);
    EXPECT_NEAR(glm::distance(w.CentreOf(w.base), press), 0.0f, 1e-3f) << c.name;
    EXPECT_EQ(w.Axes(), glm::vec2(0.0f)) << c.name;
    w.Finger(1, press + c.drag);
    EXPECT_NEAR(w.Axes().x, c.axes.x, 1e-4f) << c.name;
    EXPECT_NEAR(w.Axes().y, c.axes.y, 1e-4f) << c.name;
    const glm::vec2 knobAt = w.CentreOf(w.knob);
    EXPECT_NEAR(knobAt.x, press.x + c.knobMove.x, 1e-3f) << c.name;
    EXPECT_NEAR(knobAt.y, press.y + c.knobMove.y, 1e-3f) << c.name;
  }
}

TEST(TouchJoystickTest, ReleasingOrHidingTheStickZeroesItAndPutsItBack) {
  enum class End { Lift, Deactivate, Disable };
  for (End end : {End::Lift, End::Deactivate, End::Disable}) {
    StickWorld w;
    w.Finger(1, {100, 300});
    w.Finger(1, {170, 300});
    ASSERT_FLOAT_EQ(w.Axes().x, 1.0f);
    switch (end) {
      case End::Lift: w.Finger(1, {170, 300}, false); break;
      case End::Deactivate:
        w.zone->SetActive(false);
        w.Step();
        break;
      case End::Disable:
        w.stick->SetEnabled(false);
        w.Step();
        break;
    }
    EXPECT_EQ(w.Axes(), glm::vec2(0.0f)) << static_cast<int>(end);
    EXPECT_FALSE(w.stick->isHeld());
    if (end == End::Deactivate) w.zone->SetActive(true);
    if (end == End::Disable) w.stick->SetEnabled(true);
    w.Step();  // a layout: the rest place holds when the layout runs again
    EXPECT_NEAR(glm::distance(w.CentreOf(w.base), kRest), 0.0f, 1e-3f) << static_cast<int>(end);
    EXPECT_NEAR(glm::distance(w.CentreOf(w.knob), kRest), 0.0f, 1e-3f) << static_cast<int>(end);
    if (end != End::Lift) {
      w.Finger(1, {180, 300});  // the finger that was still down does not steer it again
      EXPECT_EQ(w.Axes(), glm::vec2(0.0f)) << static_cast<int>(end);
    }
  }
}

// Only the finger that pressed the zone steers it; a second finger landing on it changes nothing.
TEST(TouchJoystickTest, ASecondFingerOnTheZoneDoesNotTakeTheStick) {
  StickWorld w;
  w.Finger(1, {100, 100});
  w.Finger(1, {100, 170});
  w.Finger(2, {300, 300});
  w.Finger(2, {250, 250});
  EXPECT_NEAR(w.Axes().y, 1.0f, 1e-5f);
  EXPECT_NEAR(w.Axes().x, 0.0f, 1e-5f);
  w.Finger(2, {250, 250}, false);
  EXPECT_NEAR(w.Axes().y, 1.0f, 1e-5f);
  w.Finger(1, {100, 170}, false);
  EXPECT_EQ(w.Axes(), glm::vec2(0.0f));
}

}  // namespace
