#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class Key : uint8_t {
  Unknown,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Space,
  Return,
  Escape,
  Tab,
  Backspace,
  Delete,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

/// "Escape", "W", "Space", "LeftArrow", "F11", "0"…; Key::Unknown for anything else.
Key KeyFromName(std::string_view name);
const char* KeyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen, as seen in this frame. Positions are screen pixels, origin at the
/// bottom left.
struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode { None, Locked };

enum class GamepadButton : uint8_t {
  South,
  East,
  West,
  North,
  LeftShoulder,
  RightShoulder,
  Back,
  Start,
  LeftStick,
  RightStick,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};
enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

/// Keyboard state as the game reads it each frame. Device events and scripted holds (the QA
/// input script) feed it between frames; BeginFrame fixes the state that every reader of the
/// frame sees, so "went down this frame" is true in exactly one frame per press.
class Input {
 public:
  bool GetKey(Key key) const { return keys_.held[Index(key)] != 0; }
  bool GetKeyDown(Key key) const { return keys_.down[Index(key)] != 0; }
  bool GetKeyUp(Key key) const { return keys_.up[Index(key)] != 0; }
  /// The platform's back key (Escape on desktop, the back button on phones).
  bool GetBackKey() const { return GetKey(Key::Escape); }
  bool GetBackKeyDown() const { return GetKeyDown(Key::Escape); }

  /// A device key event. A press and release between two frames still counts as a press (down
  /// and up in the same frame); so does a release and a new press.
  void SetDeviceKey(Key key, bool down);
  /// A scripted hold, combined with the device state.
  void SetScriptedKey(Key key, bool down);
  /// Drops every device key, mouse button and gamepad input (focus lost: what is released
  /// outside the window never reports up). Scripted holds and fingers stay.
  void ReleaseDeviceKeys();

  // ---- pointer: the mouse and the fingers ----
  /// Where the pointer is: the mouse, or the newest finger while one touches.
  glm::vec2 mousePosition() const { return pointer_; }
  /// Button 0 is the primary button; a finger on the screen holds it too.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  /// "Mouse X" / "Mouse Y": pointer movement this frame, pixels × 0.1 (a finger dragging the
  /// pointer moves it the same way as the mouse); with the cursor locked, raw mouse motion.
  /// Unknown names read 0.
  float GetAxis(std::string_view name) const;
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_[static_cast<size_t>(index)]; }
  const std::vector<Touch>& touches() const { return touches_; }

  bool cursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  CursorLockMode cursorLockState() const { return cursorLock_; }
  void SetCursorLockState(CursorLockMode mode) { cursorLock_ = mode; }
  /// Set by a platform whose mouse players look with a locked pointer (a desktop browser): a
  /// mouse press on the look area then locks the pointer, and the look follows the mouse until
  /// the lock ends (the player's Escape, which the platform reports by unlocking the cursor).
  bool pointerLockLook() const { return pointerLockLook_; }
  void SetPointerLockLook(bool on) { pointerLockLook_ = on; }
  /// Set by a desktop platform whose player has a mouse and no touch screen: the look area then
  /// takes the pointer by itself (no click needed) while play shows it uncovered, and gives it
  /// back under any panel, in menus and while time stands still.
  bool pointerLockAuto() const { return pointerLockAuto_; }
  void SetPointerLockAuto(bool on) { pointerLockAuto_ = on; }

  // ---- gamepad (the first one connected) ----
  bool gamepadConnected() const { return gamepadConnected_; }
  /// -1..1 for sticks (y up), 0..1 for triggers. Sticks have a round dead zone of 0.15 and
  /// triggers one of 0.05, each rescaled so the value grows from 0 at its edge to 1.
  float GetGamepadAxis(GamepadAxis axis) const { return padAxes_[static_cast<size_t>(axis)]; }
  bool GetGamepadButton(GamepadButton b) const { return pad_.held[static_cast<size_t>(b)] != 0; }
  bool GetGamepadButtonDown(GamepadButton b) const {
    return pad_.down[static_cast<size_t>(b)] != 0;
  }
  bool GetGamepadButtonUp(GamepadButton b) const { return pad_.up[static_cast<size_t>(b)] != 0; }

  // ---- feeding, between frames ----
  void SetDeviceMousePosition(const glm::vec2& screen);
  void AddDeviceMouseMotion(const glm::vec2& delta);  ///< relative motion (y up)
  void SetDeviceMouseButton(int button, bool down);
  /// A finger went down, moved or (down == false) lifted. Device and scripted fingers share one
  /// list; scripts use ids from 1000 up so they never collide with a device's. A finger that
  /// lands and lifts between two frames is seen as Began in one frame and Ended in the next; an
  /// id that lands again while its lifted touch is still to be reported starts a new touch.
  void SetFinger(int fingerId, const glm::vec2& screen, bool down);
  void SetGamepadConnected(bool connected);
  void SetGamepadAxis(GamepadAxis axis, float value);
  void SetGamepadButton(GamepadButton b, bool down);

  /// Fixes this frame's state; called by the engine at the start of each frame.
  void BeginFrame();

 private:
  /// Held/down/up of N buttons: the live state between frames and the copy fixed for a frame.
  template <size_t N>
  struct ButtonSet {
    std::array<uint8_t, N> live{};
    std::array<uint8_t, N> pressed{};   // went down since the last frame
    std::array<uint8_t, N> released{};  // went up since the last frame
    std::array<uint8_t, N> held{};
    std::array<uint8_t, N> down{};
    std::array<uint8_t, N> up{};
    void Set(size_t i, bool on) {
      if (on && !live[i]) pressed[i] = 1;
      if (!on && live[i]) released[i] = 1;
      live[i] = on ? 1 : 0;
    }
    void Fix() {
      held = live;
      down = pressed;
      up = released;
      pressed.fill(0);
      released.fill(0);
    }
  };
  struct Finger {
    int id;
    glm::vec2 position;
    glm::vec2 lastFramePosition;
    bool down;
    bool began;  // went down since the last frame
  };
  enum class PointerSource { Mouse, Finger };

  static size_t Index(Key key) { return static_cast<size_t>(key); }
  void UpdateKey(Key key);
  void UpdatePrimaryButton();
  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  static constexpr size_t kMouseButtons = 3;
  static constexpr size_t kPadButtons = static_cast<size_t>(GamepadButton::Count);
  static constexpr size_t kPadAxes = static_cast<size_t>(GamepadAxis::Count);

  std::array<uint8_t, kKeys> deviceKeys_{};
  std::array<uint8_t, kKeys> scriptedKeys_{};
  ButtonSet<kKeys> keys_;

  glm::vec2 pointer_{0.0f};
  glm::vec2 pointerDelta_{0.0f};
  PointerSource pointerSource_ = PointerSource::Mouse;
  int pointerFinger_ = -1;  // the finger the pointer followed last frame
  glm::vec2 devicePointer_{0.0f};
  bool mouseMoved_ = false;  // since the last frame
  glm::vec2 rawMotion_{0.0f};
  glm::vec2 frameRawMotion_{0.0f};
  std::array<uint8_t, kMouseButtons> mouseDevice_{};
  ButtonSet<kMouseButtons> mouse_;
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  bool cursorVisible_ = true;
  CursorLockMode cursorLock_ = CursorLockMode::None;
  bool pointerLockLook_ = false;
  bool pointerLockAuto_ = false;

  bool gamepadConnected_ = false;
  std::array<float, kPadAxes> padDevice_{};
  std::array<float, kPadAxes> padAxes_{};
  ButtonSet<kPadButtons> pad_;
};

}  // namespace engine
