#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class Key : uint8_t {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Return, Escape, Tab, Backspace, Delete,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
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
  South, East, West, North, LeftShoulder, RightShoulder, Back, Start, LeftStick, RightStick,
  DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

/// Keyboard state as the game reads it each frame. Device events and scripted holds (the QA
/// input script) feed it between frames; BeginFrame fixes the state that every reader of the
/// frame sees, so "went down this frame" is true in exactly one frame per press.
class Input {
 public:
  bool GetKey(Key key) const { return held_[Index(key)] != 0; }
  bool GetKeyDown(Key key) const { return down_[Index(key)] != 0; }
  bool GetKeyUp(Key key) const { return up_[Index(key)] != 0; }
  /// The platform's back key (Escape on desktop, the back button on phones).
  bool GetBackKey() const { return GetKey(Key::Escape); }
  bool GetBackKeyDown() const { return GetKeyDown(Key::Escape); }

  /// A device key event. A press and release between two frames still counts as a press.
  void SetDeviceKey(Key key, bool down);
  /// A scripted hold, combined with the device state.
  void SetScriptedKey(Key key, bool down);
  /// Drops every device key (focus lost: keys released outside the window never report up).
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

  // ---- gamepad (the first one connected) ----
  bool gamepadConnected() const { return gamepadConnected_; }
  /// -1..1 for sticks (y up), 0..1 for triggers; small dead zone applied.
  float GetGamepadAxis(GamepadAxis axis) const { return pad_[static_cast<size_t>(axis)]; }
  bool GetGamepadButton(GamepadButton b) const { return padHeld_[static_cast<size_t>(b)] != 0; }
  bool GetGamepadButtonDown(GamepadButton b) const { return padDown_[static_cast<size_t>(b)] != 0; }

  // ---- feeding, between frames ----
  void SetDeviceMousePosition(const glm::vec2& screen);
  void AddDeviceMouseMotion(const glm::vec2& delta);  ///< relative motion (y up)
  void SetDeviceMouseButton(int button, bool down);
  /// A finger went down, moved or (down == false) lifted. Device and scripted fingers share one
  /// list; scripts use ids from 1000 up so they never collide with a device's.
  void SetFinger(int fingerId, const glm::vec2& screen, bool down);
  void SetGamepadConnected(bool connected);
  void SetGamepadAxis(GamepadAxis axis, float value);
  void SetGamepadButton(GamepadButton b, bool down);

  /// Fixes this frame's state; called by the engine at the start of each frame.
  void BeginFrame();

 private:
  static size_t Index(Key key) { return static_cast<size_t>(key); }
  static constexpr size_t kCount = static_cast<size_t>(Key::Count);
  std::array<uint8_t, kCount> device_{};
  std::array<uint8_t, kCount> scripted_{};
  std::array<uint8_t, kCount> pressLatch_{};
  std::array<uint8_t, kCount> held_{};
  std::array<uint8_t, kCount> down_{};
  std::array<uint8_t, kCount> up_{};

  struct Finger {
    int id;
    glm::vec2 position;
    glm::vec2 lastFramePosition;
    bool down;
    bool began;  // went down since the last frame
  };
  static constexpr int kMouseButtons = 3;
  glm::vec2 pointer_{0.0f};
  glm::vec2 devicePointer_{0.0f};
  glm::vec2 lastFramePointer_{0.0f};
  glm::vec2 pointerDelta_{0.0f};
  glm::vec2 rawMotion_{0.0f};
  glm::vec2 frameRawMotion_{0.0f};
  std::array<uint8_t, kMouseButtons> mouseDevice_{};
  std::array<uint8_t, kMouseButtons> mouseLatch_{};
  std::array<uint8_t, kMouseButtons> mouseHeld_{};
  std::array<uint8_t, kMouseButtons> mouseDown_{};
  std::array<uint8_t, kMouseButtons> mouseUp_{};
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  bool cursorVisible_ = true;
  CursorLockMode cursorLock_ = CursorLockMode::None;
  bool gamepadConnected_ = false;
  std::array<float, static_cast<size_t>(GamepadAxis::Count)> pad_{};
  std::array<float, static_cast<size_t>(GamepadAxis::Count)> padDevice_{};
  std::array<uint8_t, static_cast<size_t>(GamepadButton::Count)> padDeviceButtons_{};
  std::array<uint8_t, static_cast<size_t>(GamepadButton::Count)> padLatch_{};
  std::array<uint8_t, static_cast<size_t>(GamepadButton::Count)> padHeld_{};
  std::array<uint8_t, static_cast<size_t>(GamepadButton::Count)> padDown_{};
};

}  // namespace engine
