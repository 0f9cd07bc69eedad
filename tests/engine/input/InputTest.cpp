/*
 * Tests the input state that game code reads, with no window or real device. A test feeds key,
 * mouse, finger or gamepad changes through the setters, calls BeginFrame to fix them as one
 * frame's state, and then reads the getters. A change made after BeginFrame belongs to the next
 * frame, so the order of these calls is what the tests are about. They cover press and release
 * edges, touch phases, pointer axes, loss of focus and dead zones.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace {

using engine::GamepadAxis;
using engine::Input;
using engine::Key;
using engine::TouchPhase;

/// held/down/up of one key or button, as a reader of one frame sees it.
struct Seen {
  bool held;
  bool down;
  bool up;
  bool operator==(const Seen&) const = default;
};

// Writes each frame as three flags, so held and down followed by up becomes "[HD-][--U]".
// Comparing strings makes a failure show the whole sequence.
std::string Show(const std::vector<Seen>& frames) {
  std::string out;
  for (const Seen& s : frames) {
    out +=
        std::string("[") + (s.held ? "H" : "-") + (s.down ? "D" : "-") + (s.up ? "U" : "-") + "]";
  }
  return out;
}

TEST(Input, AKeyWentDownInExactlyOneFramePerPressWhateverHappensBetweenFrames) {
  // Each step: device transitions applied before the frame (true = press, false = release).
  struct Case {
    const char* name;
    // The outer list has one entry per frame, and an empty inner list is a frame without changes.
    // `expected` needs as many entries, or the strings differ in length.
    std::vector<std::vector<bool>> beforeFrame;
    std::vector<Seen> expected;
  };
  // In the tap case {true, false} the key ends up released, so held is false, yet down and up are
  // both true. A press shorter than a frame is therefore not lost, and two such taps still give
  // one frame of down.
  const Case cases[] = {
      {"held over frames",
       {{true}, {}, {false}, {}},
       {{true, true, false}, {true, false, false}, {false, false, true}, {false, false, false}}},
      {"pressed and released between two frames",
       {{true, false}, {}},
       {{false, true, true}, {false, false, false}}},
      {"released and pressed again between two frames",
       {{true}, {false, true}, {}},
       {{true, true, false}, {true, true, true}, {true, false, false}}},
      {"two taps between frames still one frame of down",
       {{true, false, true, false}, {}},
       {{false, true, true}, {false, false, false}}},
  };
  for (const Case& c : cases) {
    Input in;
    std::vector<Seen> seen;
    for (const auto& events : c.beforeFrame) {
      // All transitions go in before the single BeginFrame, which has to fold them into one
      // frame's flags.
      for (bool down : events) in.SetDeviceKey(Key::E, down);
      in.BeginFrame();
      seen.push_back({in.GetKey(Key::E), in.GetKeyDown(Key::E), in.GetKeyUp(Key::E)});
    }
    EXPECT_EQ(Show(seen), Show(c.expected)) << c.name;
  }
}

TEST(Input, AScriptedHoldAndTheDeviceCombineIntoOnePress) {
  Input in;
  in.SetScriptedKey(Key::Escape, true);
  in.BeginFrame();
  EXPECT_TRUE(in.GetBackKeyDown());
  // The scripted hold keeps the key down throughout, so this device tap must produce neither a
  // release nor a new press.
  in.SetDeviceKey(Key::Escape, true);
  in.SetDeviceKey(Key::Escape, false);
  in.BeginFrame();
  EXPECT_TRUE(in.GetBackKey());
  EXPECT_FALSE(in.GetBackKeyDown()) << "the key never went up, so there is no second press";
  // The device has already let go, so ending the scripted hold releases the last source and gives
  // the up edge.
  in.SetScriptedKey(Key::Escape, false);
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyUp(Key::Escape));
}

TEST(Input, LosingFocusReleasesDeviceKeysButtonsAndPadButKeepsScriptedHolds) {
  Input in;
  in.SetDeviceKey(Key::W, true);
  in.SetScriptedKey(Key::Space, true);
  in.SetDeviceMouseButton(1, true);
  in.SetGamepadConnected(true);
  in.SetGamepadButton(engine::GamepadButton::South, true);
  in.SetGamepadAxis(GamepadAxis::LeftX, 1.0f);
  in.BeginFrame();
  // Drops what the devices hold but leaves the scripted Space alone. The releases show in the next
  // frame as normal up edges, so readers waiting for one still get it.
  in.ReleaseDeviceKeys();
  in.BeginFrame();
  EXPECT_FALSE(in.GetKey(Key::W));
  EXPECT_TRUE(in.GetKeyUp(Key::W));
  EXPECT_TRUE(in.GetKey(Key::Space));
  EXPECT_TRUE(in.GetMouseButtonUp(1));
  EXPECT_FALSE(in.GetGamepadButton(engine::GamepadButton::South));
  EXPECT_EQ(in.GetGamepadAxis(GamepadAxis::LeftX), 0.0f);
}

TEST(Input, SeveralFingersReportTheirOwnPhasesAndDeltas) {
  Input in;
  in.SetFinger(0, {100, 100}, true);
  in.SetFinger(1, {500, 300}, true);
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(in.GetTouch(1).fingerId, 1);

  // Finger 0 moves by (110 - 100, 95 - 100) = (10, -5). Finger 1 gets no update and must read
  // Stationary with a zero delta.
  in.SetFinger(0, {110, 95}, true);
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, glm::vec2(10, -5));
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.GetTouch(1).deltaPosition, glm::vec2(0, 0));

  // The lift carries a new position, so the Ended touch still reports the final move of 520 - 500
  // = 20.
  in.SetFinger(1, {520, 300}, false);
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(1).deltaPosition, glm::vec2(20, 0)) << "the last move before lifting";

  // An Ended touch is listed for one frame only; after this one just finger 0 remains.
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 0);
}

TEST(Input, ATapBetweenTwoFramesIsSeenBeganThenEnded) {
  Input in;
  in.SetFinger(0, {40, 60}, true);
  in.SetFinger(0, {40, 60}, false);
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 1);
  // The finger is already up, but its touch still begins in this frame and ends in the next, so a
  // reader of phases sees both. The primary button instead reports both edges at once.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButtonUp(0)) << "the primary button was pressed and released";
  EXPECT_FALSE(in.GetMouseButton(0));

  in.SetFinger(0, {200, 200}, true);  // the same id lands again before the Ended is reported
  in.BeginFrame();
  // Both entries come from finger id 0, the old contact ending and the new one beginning, so
  // within a frame the id alone does not tell contacts apart.
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(in.GetTouch(1).position, glm::vec2(200, 200));
  EXPECT_TRUE(in.GetMouseButton(0));
}

TEST(Input, ThePrimaryButtonIsHeldWhileAnyFingerTouches) {
  Input in;
  in.SetFinger(0, {10, 10}, true);
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  in.SetFinger(1, {20, 20}, true);
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButton(0));
  EXPECT_FALSE(in.GetMouseButtonDown(0)) << "a second finger is not a second press";
  // Finger 1 is still down, so lifting the first finger must not release the button; only the last
  // lift does.
  in.SetFinger(0, {10, 10}, false);
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButton(0));
  EXPECT_FALSE(in.GetMouseButtonUp(0));
  in.SetFinger(1, {20, 20}, false);
  in.BeginFrame();
  EXPECT_FALSE(in.GetMouseButton(0));
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  EXPECT_FALSE(in.GetMouseButton(1));
}

TEST(Input, MouseAxesArePointerPixelsTimesATenthForMouseAndFingerAlike) {
  Input in;
  in.SetDeviceMousePosition({100, 100});
  in.BeginFrame();
  // Moves by (30, -20) pixels, which times 0.1 gives 3 and -2.
  in.SetDeviceMousePosition({130, 80});
  in.BeginFrame();
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -2.0f);
  EXPECT_EQ(in.mousePosition(), glm::vec2(130, 80));
  EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f) << "unknown axes read 0";

  // The pointer jumps from x 130 to 600. Counted as a drag that would read 47, which would swing
  // anything driven by the axis.
  in.SetFinger(3, {600, 400}, true);
  in.BeginFrame();
  EXPECT_EQ(in.mousePosition(), glm::vec2(600, 400));
  EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f) << "a finger landing moves the pointer without a drag";
  in.SetFinger(3, {650, 390}, true);
  in.BeginFrame();
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 5.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -1.0f);
  in.SetFinger(3, {650, 390}, false);
  in.BeginFrame();
  // The first frame reports the lift; the second has no touch left and shows that the pointer
  // still holds its place.
  in.BeginFrame();
  EXPECT_EQ(in.mousePosition(), glm::vec2(650, 390)) << "the pointer stays where the finger lifted";
  EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f);
  // Going from x 650 back to 140 would read -51 as a plain difference; the change of source must
  // read 0.
  in.SetDeviceMousePosition({140, 80});
  in.BeginFrame();
  EXPECT_EQ(in.mousePosition(), glm::vec2(140, 80));
  EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f) << "going back to the mouse does not jump";
}

TEST(Input, ALockedCursorReadsRawMouseMotionButFingersStillDrag) {
  Input in;
  in.SetCursorLockState(engine::CursorLockMode::Locked);
  in.SetDeviceMousePosition({640, 360});
  in.BeginFrame();
  // Motion reports add up within a frame: (7 + 5, 3 - 1) = (12, 2), read as 1.2 and 0.2.
  in.AddDeviceMouseMotion({7, 3});
  in.AddDeviceMouseMotion({5, -1});
  in.BeginFrame();
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 1.2f);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 0.2f);
  in.BeginFrame();
  EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f) << "motion counts in one frame only";

  in.SetFinger(0, {100, 100}, true);
  in.BeginFrame();
  // Fingers keep using positions under the lock: 20 pixels give 2.0.
  in.SetFinger(0, {120, 100}, true);
  in.BeginFrame();
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 2.0f);
}

TEST(Input, GamepadSticksAndTriggersHaveARescaledDeadZone) {
  struct Case {
    const char* name;
    GamepadAxis axis;
    float raw;
    float other;  // the same stick's other axis
    float expected;
  };
  // The stick rows fit a zone of 0.15: (0.575 - 0.15) / 0.85 = 0.5, with the sign kept. The zone
  // is round, so (0.1, 0.1), of length about 0.141, still reads 0. The trigger rows fit a zone of
  // 0.05: (0.525 - 0.05) / 0.95 = 0.5.
  const Case cases[] = {
      {"a resting stick reads 0", GamepadAxis::LeftX, 0.1f, 0.0f, 0.0f},
      {"a stick just inside the round zone reads 0", GamepadAxis::LeftX, 0.1f, 0.1f, 0.0f},
      {"the zone's edge reads 0", GamepadAxis::RightY, -0.15f, 0.0f, 0.0f},
      {"half way past the edge reads half", GamepadAxis::LeftY, -0.575f, 0.0f, -0.5f},
      {"full reads 1", GamepadAxis::RightX, 1.0f, 0.0f, 1.0f},
      {"a resting trigger reads 0", GamepadAxis::LeftTrigger, 0.04f, 0.0f, 0.0f},
      {"a pulled trigger is rescaled", GamepadAxis::RightTrigger, 0.525f, 0.0f, 0.5f},
  };
  for (const Case& c : cases) {
    Input in;
    in.SetGamepadConnected(true);
    in.SetGamepadAxis(c.axis, c.raw);
    const auto i = static_cast<int>(c.axis);
    // Flipping the lowest bit pairs 0 with 1 and 2 with 3. This relies on the enum listing the
    // four stick axes first, with the two axes of a stick side by side; triggers have no partner.
    if (i < 4) in.SetGamepadAxis(static_cast<GamepadAxis>(i ^ 1), c.other);
    in.BeginFrame();
    EXPECT_NEAR(in.GetGamepadAxis(c.axis), c.expected, 1e-5f) << c.name;
  }
}

TEST(Input, GamepadButtonsGoDownOncePerPressAndDisconnectingReleasesThem) {
  Input in;
  in.SetGamepadConnected(true);
  in.SetGamepadButton(engine::GamepadButton::Start, true);
  in.BeginFrame();
  EXPECT_TRUE(in.GetGamepadButtonDown(engine::GamepadButton::Start));
  in.BeginFrame();
  EXPECT_TRUE(in.GetGamepadButton(engine::GamepadButton::Start));
  EXPECT_FALSE(in.GetGamepadButtonDown(engine::GamepadButton::Start));
  // No button release is sent; the disconnect alone has to end the hold and give the up edge.
  in.SetGamepadConnected(false);
  in.BeginFrame();
  EXPECT_FALSE(in.gamepadConnected());
  EXPECT_FALSE(in.GetGamepadButton(engine::GamepadButton::Start));
  EXPECT_TRUE(in.GetGamepadButtonUp(engine::GamepadButton::Start));
}

}  // namespace
