/*
 * Sets raw keyboard and gamepad state on the engine's input, runs frames, and reads the result
 * back from VirtualInput by axis and button name. The feed installed by the fixture carries values
 * from one to the other, so nothing a test sets can be read until a frame has been stepped.
 * Keyboard and gamepad drive the same names, which lets the tests compare them and combine them.
 */
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "TouchFixture.h"
#include "kit/touch/DeviceInputFeed.h"

namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Key;
using kit::touch::VirtualInput;

// The base constructor has already built the engine and its VirtualInput when the feed is
// installed. Keys() changes device state without running a frame, so several calls can fall
// between two frames.
struct FeedWorld : touchtest::TouchWorld {
  FeedWorld() { kit::touch::InstallDeviceInputFeed(*e); }
  void Keys(std::initializer_list<Key> keys, bool down) {
    for (Key k : keys) e->input().SetDeviceKey(k, down);
  }
  glm::vec2 Move() const {
    return {vi->GetAxis(VirtualInput::kHorizontal), vi->GetAxis(VirtualInput::kVertical)};
  }
};

TEST(DeviceInputFeedTest, MovementKeysFeedHorizontalAndVertical) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    glm::vec2 move;
  };
  const Case cases[] = {
      {"W forward", {Key::W}, {0, 1}},
      {"S back", {Key::S}, {0, -1}},
      {"A left", {Key::A}, {-1, 0}},
      {"D right", {Key::D}, {1, 0}},
      {"arrows like letters", {Key::LeftArrow, Key::UpArrow}, {-1, 1}},
      {"opposite keys cancel", {Key::A, Key::D, Key::W}, {0, 1}},
      {"a letter and its arrow do not add up", {Key::D, Key::RightArrow}, {1, 0}},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps held keys and axis values from leaking into the next one.
    FeedWorld w;
    for (Key k : c.keys) w.e->input().SetDeviceKey(k, true);
    w.Step();
    EXPECT_EQ(w.Move(), c.move) << c.name;
    for (Key k : c.keys) w.e->input().SetDeviceKey(k, false);
    w.Step();
    // Movement must be exactly zero one frame after release, so the feed may not ease the axis
    // back.
    EXPECT_EQ(w.Move(), glm::vec2(0.0f)) << c.name;
  }
}

TEST(DeviceInputFeedTest, KeysHoldTheirButtonsAndATapBetweenFramesIsOnePress) {
  struct Case {
    Key key;
    const char* button;
  };
  for (const Case& c :
       {Case{Key::E, "Interact"}, Case{Key::Space, "Jump"}, Case{Key::C, "Crouch"}}) {
    FeedWorld w;
    w.Keys({c.key}, true);
    w.Step();
    EXPECT_TRUE(w.vi->GetButtonDown(c.button)) << c.button;
    // The key is still down in this second frame: the hold goes on, but the "down" edge must be
    // gone.
    w.Step();
    EXPECT_TRUE(w.vi->GetButton(c.button)) << c.button;
    EXPECT_FALSE(w.vi->GetButtonDown(c.button)) << c.button;
    w.Keys({c.key}, false);
    w.Step();
    EXPECT_TRUE(w.vi->GetButtonUp(c.button)) << c.button;
    EXPECT_FALSE(w.vi->GetButton(c.button)) << c.button;

    // Both changes happen before the next frame, so the key is already up when that frame runs.
    // Looking at the held state alone would miss the tap; "down" and "up" must both show in this
    // one frame and be gone in the next.
    w.Keys({c.key}, true);
    w.Keys({c.key}, false);
    w.Step();
    EXPECT_TRUE(w.vi->GetButtonDown(c.button)) << c.button << ": tap lost";
    EXPECT_TRUE(w.vi->GetButtonUp(c.button)) << c.button;
    w.Step();
    EXPECT_FALSE(w.vi->GetButtonDown(c.button)) << c.button;
  }
}

TEST(DeviceInputFeedTest, TheGamepadMovesLooksAndPressesTheSameNames) {
  FeedWorld w;
  engine::Input& in = w.e->input();
  in.SetGamepadAxis(GamepadAxis::LeftX, -1.0f);
  in.SetGamepadAxis(GamepadAxis::RightX, 1.0f);
  in.SetGamepadAxis(GamepadAxis::RightY, -1.0f);
  in.SetGamepadButton(GamepadButton::South, true);
  w.Step();
  EXPECT_EQ(w.Move(), glm::vec2(0.0f)) << "a gamepad that is not connected was read";
  EXPECT_FALSE(w.vi->GetButton("Jump"));

  in.SetGamepadConnected(true);
  // The values are set again after connecting, so the test does not depend on what becomes of
  // those set while disconnected.
  in.SetGamepadAxis(GamepadAxis::LeftX, -1.0f);
  in.SetGamepadAxis(GamepadAxis::RightX, 1.0f);
  in.SetGamepadAxis(GamepadAxis::RightY, -1.0f);
  in.SetGamepadButton(GamepadButton::South, true);
  in.SetGamepadButton(GamepadButton::West, true);
  w.Step();
  EXPECT_EQ(w.Move(), glm::vec2(-1.0f, 0.0f));
  // Full tilt down and right: the stick's round dead zone keeps the diagonal at length 1.
  const float perFrame = kit::touch::InstallDeviceInputFeed(*w.e).gamepadLookSpeed / 60.0f;
  // A tilt of (1, -1) has length 1.414; brought back to length 1, each part is 1 / 1.414 =
  // 0.70711. The look speed is per second, so one frame at 60 per second turns by a sixtieth of
  // it.
  EXPECT_NEAR(w.vi->GetAxis(VirtualInput::kCameraX), perFrame * 0.70711f, 1e-4f);
  EXPECT_NEAR(w.vi->GetAxis(VirtualInput::kCameraY), -perFrame * 0.70711f, 1e-4f);
  EXPECT_TRUE(w.vi->GetButtonDown("Jump"));
  EXPECT_TRUE(w.vi->GetButtonDown("Interact"));
  EXPECT_FALSE(w.vi->GetButton("Crouch"));
  in.SetGamepadButton(GamepadButton::East, true);
  // LeftX still holds -1 from the earlier frame and D adds +1, so the horizontal sum is 0.
  w.e->input().SetDeviceKey(Key::D, true);  // keyboard and stick cancel out
  w.Step();
  EXPECT_TRUE(w.vi->GetButtonDown("Crouch"));
  EXPECT_EQ(w.Move(), glm::vec2(0.0f));
}

}  // namespace
