// The SDL side of device input: real SDL events and a virtual gamepad through a window on SDL's
// dummy video driver (no display needed).
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/device/Haptics.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/Engine.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {

using engine::GamepadAxis;
using engine::GamepadButton;

// The motor strengths of each rumble call, in the order SDL made them.
struct RumbleLog {
  std::vector<std::pair<Uint16, Uint16>> calls;
};

// SDL hands back the pointer stored in the pad's description, here the fixture's log; returning 0
// reports success.
int RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  static_cast<RumbleLog*>(userdata)->calls.emplace_back(low, high);
  return 0;
}

// Runs an engine and a platform on a hidden window together. Tests push SDL events, call Frame to
// carry them into the engine, and then read the input state.
class PlatformDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test window never has focus; SDL drops pad events of unfocused apps unless told.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The expected positions below rest on this size, for instance when y is flipped against 360.
    engine::WindowOptions o;
    o.width = 640;
    o.height = 360;
    std::string error;
    platform = engine::Platform::CreateDummyWindow(o, e->log(), &error);
    // A fatal failure here skips the test body, but TearDown still runs and copes with a null
    // platform.
    ASSERT_TRUE(platform) << error;
    // Takes in what SDL queued while opening the window, before a test adds events of its own.
    Frame();
    e->input().BeginFrame();
  }
  // Runs before the members are destroyed, so the rumble log still exists while the platform and
  // the pad go.
  void TearDown() override {
    platform.reset();
    if (pad >= 0) SDL_JoystickDetachVirtual(pad);
  }

  /// Pumps the queued events, then fixes the frame's input state as a frame would.
  bool Frame() {
    // Pumping comes first so that the step already sees the events pushed since the last frame.
    const bool running = platform->PumpEvents(*e);
    e->Step(1.0 / 60.0);
    return running;
  }
  // SDL copies the event into its queue and returns 1; 0 means that a filter dropped it. The
  // assertion leaves only this helper, so the test goes on but is marked as failed.
  void Push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }
  // The relative motion is passed separately from the position because SDL does not work it out
  // for pushed events. `which` names the mouse; SDL_TOUCH_MOUSEID marks motion made from a touch.
  void PushMouseMotion(int x, int y, int xrel, int yrel, Uint32 which = 0) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.which = which;
    ev.motion.x = x;
    ev.motion.y = y;
    ev.motion.xrel = xrel;
    ev.motion.yrel = yrel;
    Push(ev);
  }
  void PushButton(Uint8 button, bool down, Uint32 which = 0) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.which = which;
    ev.button.button = button;
    ev.button.x = 10;
    ev.button.y = 10;
    Push(ev);
  }
  // SDL gives finger positions as fractions of the window, from 0 to 1 with y going down.
  void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = finger;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    Push(ev);
  }
  void PushWindowEvent(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    Push(ev);
  }
  /// A virtual gamepad that records what it is asked to rumble.
  SDL_Joystick* AttachPad() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With the full controller layout, controller axis and button numbers also serve as the
    // joystick's own, which the gamepad test relies on.
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "test pad";
    d.userdata = &rumbles;
    d.Rumble = RecordRumble;
    pad = SDL_JoystickAttachVirtualEx(&d);
    EXPECT_GE(pad, 0) << SDL_GetError();
    // The platform has to see the new device and open it first: SDL finds a joystick by instance
    // id only once it is open, and otherwise returns null.
    Frame();
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad));
  }

  // Declared before the platform and so destroyed after it; the platform is created with this
  // engine's log.
  std::unique_ptr<engine::Engine> e = test::MakeEngine();
  std::unique_ptr<engine::Platform> platform;
  RumbleLog rumbles;
  // SDL's device index of the virtual pad, or -1 when there is none to detach.
  int pad = -1;
};

TEST_F(PlatformDevices, TheScreenTakesTheWindowsDrawableSizeAndFollowsResizes) {
  EXPECT_EQ(e->screen().width, 640);
  EXPECT_EQ(e->screen().height, 360);
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  // The size is changed behind the engine's back, so the screen can learn of it only through the
  // next frame.
  SDL_SetWindowSize(window, 800, 600);
  Frame();
  EXPECT_EQ(e->screen().width, 800);
  EXPECT_EQ(e->screen().height, 600);
  EXPECT_EQ(e->screen().safeArea, glm::vec4(0, 0, 800, 600));
}

TEST_F(PlatformDevices, MouseMotionIsInScreenPixelsFromTheBottomLeft) {
  PushMouseMotion(100, 50, 0, 0);
  Frame();
  // SDL counts y from the top, the engine from the bottom: 360 - 50 = 310.
  EXPECT_EQ(e->input().mousePosition(), glm::vec2(100, 310));
  PushMouseMotion(130, 70, 30, 20);
  Frame();
  // The axis gives a tenth of the pixels moved: 30 across is 3.0, and 20 down is -2.0.
  EXPECT_FLOAT_EQ(e->input().GetAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(e->input().GetAxis("Mouse Y"), -2.0f) << "moving down the window is negative";

  e->input().SetCursorLockState(engine::CursorLockMode::Locked);
  Frame();  // the lock takes effect at the next pump (SDL drops motion queued before it)
  // The position repeats the last one, so the 0.8 and 0.4 can only come from the relative motion.
  PushMouseMotion(130, 70, 8, -4);
  Frame();
  EXPECT_FLOAT_EQ(e->input().GetAxis("Mouse X"), 0.8f) << "raw motion while locked";
  EXPECT_FLOAT_EQ(e->input().GetAxis("Mouse Y"), 0.4f);
}

TEST_F(PlatformDevices, MouseButtonsAreLeftRightMiddle) {
  // The numbers do not run in parallel: SDL counts left, middle, right from 1, while the engine
  // has right as 1 and middle as 2.
  const std::pair<Uint8, int> buttons[] = {
      {SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}};
  for (auto [sdl, index] : buttons) {
    PushButton(sdl, true);
    Frame();
    EXPECT_TRUE(e->input().GetMouseButtonDown(index)) << index;
    for (int other = 0; other < 3; ++other) {
      if (other != index) {
        EXPECT_FALSE(e->input().GetMouseButton(other)) << index << " " << other;
      }
    }
    // Released before the next round, whose check expects the other two buttons to be up.
    PushButton(sdl, false);
    Frame();
    EXPECT_TRUE(e->input().GetMouseButtonUp(index)) << index;
  }
}

TEST_F(PlatformDevices, FingersBecomeSmallIdsAndTheirMouseEchoIsIgnored) {
  PushFinger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f);
  PushFinger(SDL_FINGERDOWN, 42, 0.5f, 0.5f);
  PushButton(SDL_BUTTON_LEFT, true, SDL_TOUCH_MOUSEID);  // SDL's mouse copy of the first touch
  PushMouseMotion(320, 180, 0, 0, SDL_TOUCH_MOUSEID);
  Frame();
  const engine::Input& in = e->input();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).fingerId, 0);
  // A quarter of 640 is 160; three quarters down leaves a quarter of 360, 90, above the bottom.
  EXPECT_EQ(in.GetTouch(0).position, glm::vec2(160, 90));
  EXPECT_EQ(in.GetTouch(1).fingerId, 1);
  EXPECT_EQ(in.mousePosition(), glm::vec2(320, 180)) << "the newest finger";
  EXPECT_TRUE(in.GetMouseButtonDown(0));

  // From 0.5 to 0.25 is a quarter of the height upwards, so the touch moves by +90 pixels and the
  // mouse axis by 9.
  PushFinger(SDL_FINGERMOTION, 42, 0.5f, 0.25f);
  PushFinger(SDL_FINGERUP, 9001, 0.25f, 0.75f);
  PushButton(SDL_BUTTON_LEFT, false, SDL_TOUCH_MOUSEID);
  Frame();
  // A lifted finger stays listed for the frame in which it ends, so there are still two.
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(1).phase, engine::TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(1).deltaPosition, glm::vec2(0, 90));
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 9.0f);
  EXPECT_TRUE(in.GetMouseButton(0)) << "the echo's release does not lift the other finger";

  PushFinger(SDL_FINGERDOWN, 7, 0.1f, 0.1f);
  Frame();
  ASSERT_EQ(in.touchCount(), 2);
  // The finger that stayed down now comes first in the list and keeps id 1, while the new one gets
  // the 0 left by the lifted finger.
  EXPECT_EQ(in.GetTouch(1).fingerId, 0) << "a freed id is reused";
}

TEST_F(PlatformDevices, LosingFocusReleasesKeysAndTellsTheEngine) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_W;
  // No key-up event ever follows, so only the loss of focus can release the key.
  Push(key);
  Frame();
  ASSERT_TRUE(e->input().GetKey(engine::Key::W));
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  EXPECT_FALSE(e->input().GetKey(engine::Key::W));
  EXPECT_FALSE(e->applicationHasFocus());
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frame();
  EXPECT_TRUE(e->applicationHasFocus());
}

// A hidden page (the browser's visibilitychange) or a minimised window has no focus either, even
// while the window keeps its input focus; shown again, the focus is back.
TEST_F(PlatformDevices, AHiddenOrMinimisedWindowCountsAsAFocusLoss) {
  struct Case {
    Uint8 away, back;
  };
  for (const Case& c : {Case{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
                        Case{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}}) {
    SCOPED_TRACE(c.away);
    // Each round starts from a known focus, so the loss checked below must come from its own
    // event.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    ASSERT_TRUE(e->applicationHasFocus());
    PushWindowEvent(c.away);
    Frame();
    EXPECT_FALSE(e->applicationHasFocus());
    PushWindowEvent(c.back);
    Frame();
    EXPECT_TRUE(e->applicationHasFocus());
  }
}

TEST_F(PlatformDevices, F11AndCodeSwitchFullscreenAndTheScreenKnows) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_F11;
  Push(key);
  Frame();
  EXPECT_TRUE(e->screen().fullscreen);
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  // This SDL constant is made of more than one bit, so the test is for any of them here and for
  // none after leaving fullscreen.
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  // The opposite direction: code writes the flag and the next frame applies it to the window.
  e->screen().fullscreen = false;
  Frame();
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

TEST_F(PlatformDevices, AGamepadReportsSticksUpTriggersAndButtonsAndRumblesHaptics) {
  SDL_Joystick* joystick = AttachPad();
  ASSERT_NE(joystick, nullptr);
  EXPECT_TRUE(e->input().gamepadConnected());

  // SDL's stick y is negative when pushed forward, so the sign is flipped. Its range is uneven,
  // -32768 to 32767, yet both ends must come out as exactly 1.
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed forward
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  Frame();
  const engine::Input& in = e->input();
  EXPECT_FLOAT_EQ(in.GetGamepadAxis(GamepadAxis::LeftY), 1.0f);
  EXPECT_FLOAT_EQ(in.GetGamepadAxis(GamepadAxis::RightX), 1.0f);
  EXPECT_FLOAT_EQ(in.GetGamepadAxis(GamepadAxis::RightTrigger), 1.0f);
  EXPECT_TRUE(in.GetGamepadButtonDown(GamepadButton::South));

  engine::Haptics::Of(*e).Play(engine::HapticType::Success);
  ASSERT_EQ(rumbles.calls.size(), 1u) << "the first pulse starts at once";
  EXPECT_EQ(rumbles.calls[0], (std::pair<Uint16, Uint16>{0, 32767}));
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_GE(rumbles.calls.size(), 2u) << "the second pulse follows on real time";

  SDL_JoystickDetachVirtual(pad);
  // Tells TearDown that the pad is already gone, so it is not detached twice.
  pad = -1;
  Frame();
  EXPECT_FALSE(in.gamepadConnected());
  // Button A was never let go, so its release must come from the pad's removal.
  EXPECT_FALSE(in.GetGamepadButton(GamepadButton::South));
  EXPECT_FALSE(engine::Haptics::Of(*e).rumble) << "nothing left to rumble";
}

TEST(HeadlessPlatform, KeepsTheScreenAtItsSizeAndOpensNoUrl) {
  auto e = test::MakeEngine();
  auto platform = engine::Platform::CreateHeadless();
  e->services().urls = platform->MakeUrlOpener();
  EXPECT_TRUE(platform->PumpEvents(*e));
  EXPECT_EQ(e->screen().width, 1280);
  EXPECT_EQ(e->screen().height, 720);
  // The refusal is returned to the caller, but the attempt is still recorded in the trace with its
  // full address.
  EXPECT_FALSE(e->OpenURL("market://details?id=com.example"));
  const auto opened = test::CapturedEvents(e->trace(), "open_url");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["url"], "market://details?id=com.example");
}

}  // namespace
