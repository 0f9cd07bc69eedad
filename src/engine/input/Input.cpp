#include "engine/input/Input.h"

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

void Input::BeginFrame() {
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
