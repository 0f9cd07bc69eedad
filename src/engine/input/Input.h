#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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
};

}  // namespace engine
