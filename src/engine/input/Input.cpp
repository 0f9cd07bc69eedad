#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {
constexpr const char* kNames[] = {
    "Unknown", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P",
    "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", "Space", "Return", "Escape", "Tab", "Backspace", "Delete", "LeftArrow",
    "RightArrow", "UpArrow", "DownArrow", "LeftShift", "RightShift", "LeftControl",
    "RightControl", "LeftAlt", "RightAlt", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "F11", "F12"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Key::Count));
}  // namespace

Key KeyFromName(std::string_view name) {
  for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i) {
    if (name == kNames[i]) return static_cast<Key>(i);
  }
  // Lower-case single letters and the usual aliases.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    return static_cast<Key>(static_cast<size_t>(Key::A) + (name[0] - 'a'));
  }
  if (name == "Enter") return Key::Return;
  if (name == "Back") return Key::Escape;
  return Key::Unknown;
}

const char* KeyName(Key key) { return kNames[static_cast<size_t>(key)]; }

void Input::SetDeviceKey(Key key, bool down) {
  if (key == Key::Unknown) return;
  device_[Index(key)] = down ? 1 : 0;
  if (down) pressLatch_[Index(key)] = 1;
}

void Input::SetScriptedKey(Key key, bool down) {
  if (key == Key::Unknown) return;
  scripted_[Index(key)] = down ? 1 : 0;
  if (down) pressLatch_[Index(key)] = 1;
}

void Input::ReleaseDeviceKeys() { device_.fill(0); }

bool Input::GetMouseButton(int b) const {
  return b >= 0 && b < kMouseButtons && mouseHeld_[static_cast<size_t>(b)] != 0;
}
bool Input::GetMouseButtonDown(int b) const {
  return b >= 0 && b < kMouseButtons && mouseDown_[static_cast<size_t>(b)] != 0;
}
bool Input::GetMouseButtonUp(int b) const {
  return b >= 0 && b < kMouseButtons && mouseUp_[static_cast<size_t>(b)] != 0;
}

float Input::GetAxis(std::string_view name) const {
  const glm::vec2 d = cursorLock_ == CursorLockMode::Locked ? frameRawMotion_ : pointerDelta_;
  if (name == "Mouse X") return d.x * 0.1f;
  if (name == "Mouse Y") return d.y * 0.1f;
  return 0.0f;
}

void Input::SetDeviceMousePosition(const glm::vec2& screen) { devicePointer_ = screen; }
void Input::AddDeviceMouseMotion(const glm::vec2& delta) { rawMotion_ += delta; }

void Input::SetDeviceMouseButton(int button, bool down) {
  if (button < 0 || button >= kMouseButtons) return;
  mouseDevice_[static_cast<size_t>(button)] = down ? 1 : 0;
  if (down) mouseLatch_[static_cast<size_t>(button)] = 1;
}

void Input::SetFinger(int fingerId, const glm::vec2& screen, bool down) {
  for (Finger& f : fingers_) {
    if (f.id != fingerId) continue;
    f.position = screen;
    if (!down) f.down = false;
    return;
  }
  if (down) fingers_.push_back({fingerId, screen, screen, true, true});
}

void Input::SetGamepadConnected(bool connected) {
  gamepadConnected_ = connected;
  if (!connected) {
    padDevice_.fill(0.0f);
    padDeviceButtons_.fill(0);
  }
}
void Input::SetGamepadAxis(GamepadAxis axis, float value) {
  padDevice_[static_cast<size_t>(axis)] = value;
}
void Input::SetGamepadButton(GamepadButton b, bool down) {
  padDeviceButtons_[static_cast<size_t>(b)] = down ? 1 : 0;
  if (down) padLatch_[static_cast<size_t>(b)] = 1;
}

void Input::BeginFrame() {
  // Fingers: this frame's touches, then lifted fingers leave the list.
  touches_.clear();
  bool fingerHolds = false;
  const Finger* newest = nullptr;
  for (Finger& f : fingers_) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    t.deltaPosition = f.began ? glm::vec2(0.0f) : f.position - f.lastFramePosition;
    if (!f.down) {
      t.phase = TouchPhase::Ended;
    } else if (f.began) {
      t.phase = TouchPhase::Began;
    } else {
      t.phase = t.deltaPosition != glm::vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    touches_.push_back(t);
    f.lastFramePosition = f.position;
    f.began = false;
    fingerHolds = fingerHolds || f.down;
    newest = &f;
  }
  pointer_ = newest ? newest->position : devicePointer_;
  pointerDelta_ = pointer_ - lastFramePointer_;
  // A finger that just landed moves the pointer there without a drag.
  if (!touches_.empty() && touches_.back().phase == TouchPhase::Began) pointerDelta_ = {0, 0};
  lastFramePointer_ = pointer_;
  frameRawMotion_ = rawMotion_;
  rawMotion_ = {0, 0};
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.down; }),
                 fingers_.end());

  for (size_t i = 0; i < static_cast<size_t>(kMouseButtons); ++i) {
    const uint8_t was = mouseHeld_[i];
    const uint8_t now = (mouseDevice_[i] || (i == 0 && fingerHolds)) ? 1 : 0;
    mouseDown_[i] = (now && !was) || (mouseLatch_[i] && !was) ? 1 : 0;
    mouseUp_[i] = (!now && was) ? 1 : 0;
    mouseHeld_[i] = now;
    mouseLatch_[i] = 0;
  }
  for (size_t i = 0; i < pad_.size(); ++i) {
    const float v = padDevice_[i];
    pad_[i] = std::abs(v) < 0.15f ? 0.0f : v;
  }
  for (size_t i = 0; i < padHeld_.size(); ++i) {
    const uint8_t was = padHeld_[i];
    const uint8_t now = padDeviceButtons_[i];
    padDown_[i] = (now && !was) || (padLatch_[i] && !was) ? 1 : 0;
    padHeld_[i] = now;
    padLatch_[i] = 0;
  }

  for (size_t i = 0; i < kCount; ++i) {
    const uint8_t was = held_[i];
    const uint8_t now = (device_[i] | scripted_[i]) ? 1 : 0;
    down_[i] = (now && !was) || (pressLatch_[i] && !was) ? 1 : 0;
    up_[i] = (!now && was) ? 1 : 0;
    held_[i] = now;
    pressLatch_[i] = 0;
  }
}

}  // namespace engine
