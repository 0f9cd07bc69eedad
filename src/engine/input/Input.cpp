/*
 * Collects keyboard, mouse, finger and gamepad events between frames and turns them into one
 * steady state per frame. The feeding calls update live values and record presses and releases;
 * BeginFrame then copies them for the button, touch and pointer getters and clears the records.
 * Inputs with two sources, such as a key held by device and script or the primary button held by
 * mouse and finger, are merged before the change is recorded. Feeding must therefore come before
 * the BeginFrame of the frame that should see it.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {
// Indexed by the value of Key, so the order must follow the enum. The assertion below checks only
// the count; two swapped names would still compile.
constexpr const char* kNames[] = {"Unknown",    "A",           "B",
                                  "C",          "D",           "E",
                                  "F",          "G",           "H",
                                  "I",          "J",           "K",
                                  "L",          "M",           "N",
                                  "O",          "P",           "Q",
                                  "R",          "S",           "T",
                                  "U",          "V",           "W",
                                  "X",          "Y",           "Z",
                                  "0",          "1",           "2",
                                  "3",          "4",           "5",
                                  "6",          "7",           "8",
                                  "9",          "Space",       "Return",
                                  "Escape",     "Tab",         "Backspace",
                                  "Delete",     "LeftArrow",   "RightArrow",
                                  "UpArrow",    "DownArrow",   "LeftShift",
                                  "RightShift", "LeftControl", "RightControl",
                                  "LeftAlt",    "RightAlt",    "F1",
                                  "F2",         "F3",          "F4",
                                  "F5",         "F6",          "F7",
                                  "F8",         "F9",          "F10",
                                  "F11",        "F12"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Key::Count));
}  // namespace

Key KeyFromName(std::string_view name) {
  for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i) {
    if (name == kNames[i]) return static_cast<Key>(i);
  }
  // Lower-case single letters and the usual aliases.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    // Relies on A to Z being consecutive in Key: 'c' is 2 past 'a', which gives Key::C.
    return static_cast<Key>(static_cast<size_t>(Key::A) + (name[0] - 'a'));
  }
  if (name == "Enter") return Key::Return;
  if (name == "Back") return Key::Escape;
  return Key::Unknown;
}

const char* KeyName(Key key) {
  // There is no range check, so the key must be below Key::Count.
  return kNames[static_cast<size_t>(key)];
}

void Input::UpdateKey(Key key) {
  const size_t i = Index(key);
  // The key is down while either source holds it. If a script holds W and the device releases it,
  // the merged state stays down and no release is recorded.
  keys_.Set(i, (deviceKeys_[i] | scriptedKeys_[i]) != 0);
}

void Input::SetDeviceKey(Key key, bool down) {
  // Slot 0 is never written, so Key::Unknown always reads as not held.
  if (key == Key::Unknown) return;
  deviceKeys_[Index(key)] = down ? 1 : 0;
  UpdateKey(key);
}

void Input::SetScriptedKey(Key key, bool down) {
  if (key == Key::Unknown) return;
  scriptedKeys_[Index(key)] = down ? 1 : 0;
  UpdateKey(key);
}

void Input::ReleaseDeviceKeys() {
  for (size_t i = 1; i < kKeys; ++i) {
    deviceKeys_[i] = 0;
    // Going through UpdateKey keeps scripted holds down and records a release for the other held
    // keys, which the next frame reports as up.
    UpdateKey(static_cast<Key>(i));
  }
  mouseDevice_.fill(0);
  // Starts at 1 because a finger may still hold button 0; UpdatePrimaryButton decides that one.
  for (size_t i = 1; i < kMouseButtons; ++i) mouse_.Set(i, false);
  UpdatePrimaryButton();
  padDevice_.fill(0.0f);
  for (size_t i = 0; i < kPadButtons; ++i) pad_.Set(i, false);
}

bool Input::GetMouseButton(int b) const {
  // The range test comes first and stops the evaluation, so an invalid button reads false without
  // touching the array.
  return b >= 0 && static_cast<size_t>(b) < kMouseButtons &&
         mouse_.held[static_cast<size_t>(b)] != 0;
}
bool Input::GetMouseButtonDown(int b) const {
  return b >= 0 && static_cast<size_t>(b) < kMouseButtons &&
         mouse_.down[static_cast<size_t>(b)] != 0;
}
bool Input::GetMouseButtonUp(int b) const {
  return b >= 0 && static_cast<size_t>(b) < kMouseButtons && mouse_.up[static_cast<size_t>(b)] != 0;
}

float Input::GetAxis(std::string_view name) const {
  // A finger drags the pointer even with the cursor locked; the locked mouse reports raw motion.
  const bool raw = cursorLock_ == CursorLockMode::Locked && pointerSource_ == PointerSource::Mouse;
  const glm::vec2 d = raw ? frameRawMotion_ : pointerDelta_;
  // A 25 pixel move to the right reads as 2.5.
  if (name == "Mouse X") return d.x * 0.1f;
  if (name == "Mouse Y") return d.y * 0.1f;
  return 0.0f;
}

void Input::SetDeviceMousePosition(const glm::vec2& screen) {
  devicePointer_ = screen;
  // Lets BeginFrame hand the pointer back to the mouse after a finger had it.
  mouseMoved_ = true;
}
void Input::AddDeviceMouseMotion(const glm::vec2& delta) {
  // Several events may arrive between two frames, so they are summed; BeginFrame takes the total
  // and resets it.
  rawMotion_ += delta;
}

void Input::SetDeviceMouseButton(int button, bool down) {
  if (button < 0 || static_cast<size_t>(button) >= kMouseButtons) return;
  mouseDevice_[static_cast<size_t>(button)] = down ? 1 : 0;
  if (button == 0) {
    UpdatePrimaryButton();
  } else {
    mouse_.Set(static_cast<size_t>(button), down);
  }
}

// Must run after each change to the mouse's button 0 or to a finger's down flag. A second finger
// landing while one is down records no new press, and the release comes when the last holder lets
// go.
void Input::UpdatePrimaryButton() {
  bool fingerDown = false;
  for (const Finger& f : fingers_) fingerDown = fingerDown || f.down;
  mouse_.Set(0, mouseDevice_[0] != 0 || fingerDown);
}

void Input::SetFinger(int fingerId, const glm::vec2& screen, bool down) {
  // The newest touch with this id is the live one; a lifted one waits to report Ended.
  for (auto it = fingers_.rbegin(); it != fingers_.rend(); ++it) {
    if (it->id != fingerId || !it->down) continue;
    it->position = screen;
    if (!down) it->down = false;
    UpdatePrimaryButton();
    return;
  }
  // A lift for an id with no live touch is ignored. The new entry starts with both positions equal
  // and counts as began until the next BeginFrame.
  if (down) {
    fingers_.push_back({fingerId, screen, screen, true, true});
    UpdatePrimaryButton();
  }
}

void Input::SetGamepadConnected(bool connected) {
  gamepadConnected_ = connected;
  // Clearing on disconnect records a release for held buttons, which would otherwise stay down
  // with no event to end them.
  if (!connected) {
    padDevice_.fill(0.0f);
    for (size_t i = 0; i < kPadButtons; ++i) pad_.Set(i, false);
  }
}
void Input::SetGamepadAxis(GamepadAxis axis, float value) {
  // Kept raw here; BeginFrame applies the dead zone.
  padDevice_[static_cast<size_t>(axis)] = value;
}
void Input::SetGamepadButton(GamepadButton b, bool down) {
  pad_.Set(static_cast<size_t>(b), down);
}

namespace {
constexpr float kStickDeadZone = 0.15f;
constexpr float kTriggerDeadZone = 0.05f;

/// A round dead zone: inside it the stick reads 0; outside, the length grows from 0 to 1.
glm::vec2 StickDeadZone(glm::vec2 v) {
  const float length = glm::length(v);
  if (length < kStickDeadZone) return {0.0f, 0.0f};
  // A stick at (0.3, 0.4) has length 0.5, which becomes 0.35 / 0.85, about 0.41, in the same
  // direction. The cap holds a corner such as (1, 1) to length 1.
  const float scaled = std::min(1.0f, (length - kStickDeadZone) / (1.0f - kStickDeadZone));
  return v * (scaled / length);
}

float TriggerDeadZone(float v) {
  if (v < kTriggerDeadZone) return 0.0f;
  // Rescales what lies beyond the dead zone: 0.525 becomes 0.475 / 0.95 = 0.5.
  return std::min(1.0f, (v - kTriggerDeadZone) / (1.0f - kTriggerDeadZone));
}
}  // namespace

void Input::BeginFrame() {
  // Fingers: this frame's touches; a touch that reported Ended leaves the list.
  touches_.clear();
  // Ends up at the last list entry, even one lifted in this frame, so the pointer still takes the
  // lift position. It points into fingers_ and must be used before the list is compacted below.
  const Finger* newest = nullptr;
  for (Finger& f : fingers_) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    t.deltaPosition = f.began ? glm::vec2(0.0f) : f.position - f.lastFramePosition;
    // Began is tested before the lift, so a tap that starts and ends between frames shows Began
    // now and stays listed to show Ended next frame.
    if (f.began) {
      t.phase = TouchPhase::Began;
    } else if (!f.down) {
      t.phase = TouchPhase::Ended;
    } else {
      t.phase = t.deltaPosition != glm::vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    touches_.push_back(t);
    newest = &f;
  }

  // The pointer follows the newest finger while one touches, else the mouse once it moves. Its
  // movement counts only while it follows the same thing as last frame, so switching between
  // the mouse and a finger (or to another finger) never jumps.
  const glm::vec2 lastPointer = pointer_;
  const PointerSource lastSource = pointerSource_;
  const int lastFinger = pointerFinger_;
  if (newest) {
    pointer_ = newest->position;
    pointerSource_ = PointerSource::Finger;
    pointerFinger_ = newest->id;
    // The id alone is not enough, since a lifted finger's id can land again as a new touch
    // elsewhere; the began flag rules that out.
    const bool same =
        lastSource == PointerSource::Finger && lastFinger == newest->id && !newest->began;
    pointerDelta_ = same ? pointer_ - lastPointer : glm::vec2(0.0f);
  } else if (mouseMoved_ || pointerSource_ == PointerSource::Mouse) {
    pointer_ = devicePointer_;
    pointerSource_ = PointerSource::Mouse;
    pointerFinger_ = -1;
    pointerDelta_ = lastSource == PointerSource::Mouse ? pointer_ - lastPointer : glm::vec2(0.0f);
  } else {
    pointerDelta_ = {0.0f, 0.0f};  // the last finger lifted: the pointer stays where it was
  }
  mouseMoved_ = false;
  frameRawMotion_ = rawMotion_;
  rawMotion_ = {0.0f, 0.0f};

  // Compacts the list in place, in order. touches_ was filled from the same list, so index i means
  // the same finger in both. With three fingers and the middle one ended, the third moves to slot
  // 1 and two remain. The last positions are renewed only here, after the deltas above have used
  // them.
  size_t kept = 0;
  for (size_t i = 0; i < fingers_.size(); ++i) {
    if (touches_[i].phase == TouchPhase::Ended) continue;
    Finger& f = fingers_[kept++] = fingers_[i];
    f.lastFramePosition = f.position;
    f.began = false;
  }
  fingers_.resize(kept);
  mouse_.Fix();

  // Both axes go through together because the dead zone depends on the stick's length, not on each
  // axis alone.
  const auto stick = [&](GamepadAxis x, GamepadAxis y) {
    const glm::vec2 v =
        StickDeadZone({padDevice_[static_cast<size_t>(x)], padDevice_[static_cast<size_t>(y)]});
    padAxes_[static_cast<size_t>(x)] = v.x;
    padAxes_[static_cast<size_t>(y)] = v.y;
  };
  stick(GamepadAxis::LeftX, GamepadAxis::LeftY);
  stick(GamepadAxis::RightX, GamepadAxis::RightY);
  for (GamepadAxis a : {GamepadAxis::LeftTrigger, GamepadAxis::RightTrigger}) {
    padAxes_[static_cast<size_t>(a)] = TriggerDeadZone(padDevice_[static_cast<size_t>(a)]);
  }
  pad_.Fix();
  // Fix clears the recorded presses and releases, so calling BeginFrame twice without new events
  // would lose the down and up flags of the first call.
  keys_.Fix();
}

}  // namespace engine
