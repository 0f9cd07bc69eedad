#include <gtest/gtest.h>

#include "TouchFixture.h"
#include "engine/core/Transform.h"
#include "kit/touch/TouchButton.h"

namespace {

using kit::touch::TouchButton;

constexpr glm::vec2 kJumpAt{1100, 150};

struct ButtonWorld : touchtest::TouchWorld {
  engine::GameObject* go = nullptr;
  TouchButton* button = nullptr;
  ButtonWorld() {
    Canvas();
    go = Element("Jump", canvas, kJumpAt, {100, 100});
    button = go->AddComponent<TouchButton>();
    button->buttonName = "Jump";
  }
  bool Held() const { return vi->GetButton("Jump"); }
  bool Down() const { return vi->GetButtonDown("Jump"); }
  bool Up() const { return vi->GetButtonUp("Jump"); }
};

// Each press reads "down" in exactly one frame and "up" in exactly one frame; a second finger on
// the held button is not a press of its own and does not end the first one's hold.
TEST(TouchButtonTest, EachPressIsDownInOneFrameAndUpInOneFrame) {
  ButtonWorld w;
  int downs = 0, ups = 0, heldFrames = 0;
  auto frame = [&](int id, glm::vec2 at, bool fingerDown) {
    w.Finger(id, at, fingerDown);
    downs += w.Down();
    ups += w.Up();
    heldFrames += w.Held();
  };
  for (int press = 0; press < 3; ++press) {
    frame(1, kJumpAt, true);
    EXPECT_TRUE(w.Held());
    EXPECT_TRUE(w.button->isHeld());
    frame(1, kJumpAt + glm::vec2(300, 0), true);  // slid off: still held
    frame(2, kJumpAt, true);                      // a second finger lands on it
    frame(2, kJumpAt, false);                     // and lifts
    EXPECT_TRUE(w.Held()) << "the second finger released the first one's hold";
    frame(1, kJumpAt + glm::vec2(300, 0), false);
    EXPECT_FALSE(w.Held());
    w.Step(2);
    downs += w.Down();
    ups += w.Up();
  }
  EXPECT_EQ(downs, 3);
  EXPECT_EQ(ups, 3);
  EXPECT_EQ(heldFrames, 3 * 4);
  EXPECT_FALSE(w.vi->GetButton("Interact"));
}

TEST(TouchButtonTest, ItLooksPressedOnlyWhileHeld) {
  ButtonWorld w;
  auto* image = w.go->GetComponent<engine::Image>();
  w.Finger(1, kJumpAt);
  EXPECT_EQ(image->tint(), w.button->pressedColor);
  EXPECT_FLOAT_EQ(w.go->transform().localScale().x, w.button->pressedScale);
  w.Finger(1, kJumpAt, false);
  EXPECT_EQ(image->tint(), glm::vec4(1.0f));
  EXPECT_FLOAT_EQ(w.go->transform().localScale().x, 1.0f);
}

// Hidden while held, the button lets go at once (up in the next frame, then released); shown
// again under the same finger it stays released until a new press.
TEST(TouchButtonTest, HidingAHeldButtonReleasesIt) {
  enum class Hide { Deactivate, Disable, Destroy };
  struct Case {
    const char* name;
    Hide how;
  };
  const Case cases[] = {{"object deactivated", Hide::Deactivate},
                        {"component disabled", Hide::Disable},
                        {"component destroyed", Hide::Destroy}};
  for (const Case& c : cases) {
    ButtonWorld w;
    w.Finger(1, kJumpAt);
    w.Step(2);
    ASSERT_TRUE(w.Held()) << c.name;
    switch (c.how) {
      case Hide::Deactivate: w.go->SetActive(false); break;
      case Hide::Disable: w.button->SetEnabled(false); break;
      case Hide::Destroy:
        w.e->Destroy(w.button);
        w.Step();  // removed (OnDisable) at the end of this frame
        break;
    }
    w.Step();
    EXPECT_FALSE(w.Held()) << c.name;
    EXPECT_TRUE(w.Up()) << c.name;
    w.Step();
    EXPECT_FALSE(w.Up()) << c.name;
    EXPECT_FLOAT_EQ(w.go->transform().localScale().x, 1.0f) << c.name;
    if (c.how == Hide::Destroy) continue;

    if (c.how == Hide::Deactivate) w.go->SetActive(true);
    if (c.how == Hide::Disable) w.button->SetEnabled(true);
    w.Finger(1, kJumpAt + glm::vec2(2, 0));  // the same finger, still down
    w.Step();
    EXPECT_FALSE(w.Held()) << c.name << ": came back held without a new press";
    w.Finger(1, kJumpAt, false);
    w.Finger(1, kJumpAt);
    EXPECT_TRUE(w.Down()) << c.name;
  }
}

}  // namespace
