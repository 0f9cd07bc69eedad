/*
 * Polls the keyboard and gamepad and writes the result into VirtualInput under one source id.
 * InstallDeviceInputFeed adds the feeder that calls Sample. Each Sample rewrites its four axes and
 * three buttons, so a released key or a disconnected pad falls back to zero or up without a
 * separate release step.
 */
#include "kit/touch/DeviceInputFeed.h"

#include <algorithm>
#include <initializer_list>

#include "engine/runtime/Engine.h"
#include "kit/touch/VirtualInput.h"

namespace kit::touch {

namespace {

// Kept as an engine singleton, so each engine adds its own feeder exactly once.
struct Installed {
  bool done = false;
};

bool AnyKey(const engine::Input& in, std::initializer_list<engine::Key> keys) {
  return std::any_of(keys.begin(), keys.end(), [&](engine::Key k) { return in.GetKey(k); });
}

/// Holds or releases one virtual button from a device button's fixed state; a press and release
/// between two frames is passed on as both, so it still reads as one press.
void FeedButton(VirtualInput& vi, const char* name, int source, bool held, bool down) {
  // A tap that ended within the frame has down true and held false, so true is sent and then
  // false; sending only the held state would lose the tap.
  if (down && !held) vi.SetButton(name, source, true);
  vi.SetButton(name, source, held);
}

}  // namespace

void DeviceInputFeed::Sample(engine::Engine& engine) {
  VirtualInput& vi = VirtualInput::Of(engine);
  // Zero means no id yet; later samples reuse the first one, so they replace its values instead of
  // adding another source.
  if (source_ == 0) source_ = vi.NewSource();
  const engine::Input& in = engine.input();
  using engine::GamepadAxis;
  using engine::GamepadButton;
  using engine::Key;

  // Each direction counts once however many of its keys are held: D with the right arrow gives 1,
  // D with A gives 0.
  float x = (AnyKey(in, {Key::D, Key::RightArrow}) ? 1.0f : 0.0f) -
            (AnyKey(in, {Key::A, Key::LeftArrow}) ? 1.0f : 0.0f);
  float y = (AnyKey(in, {Key::W, Key::UpArrow}) ? 1.0f : 0.0f) -
            (AnyKey(in, {Key::S, Key::DownArrow}) ? 1.0f : 0.0f);
  float lookX = 0.0f, lookY = 0.0f;
  const bool pad = in.gamepadConnected();
  if (pad) {
    // The stick adds to the keys, so D with a half tilt makes 1.5, which the clamp below brings
    // back to 1.
    x += in.GetGamepadAxis(GamepadAxis::LeftX);
    y += in.GetGamepadAxis(GamepadAxis::LeftY);
    // At the default 75 and a frame of 1/60 s, full tilt gives 1.25 units.
    const float perFrame = gamepadLookSpeed * engine.time().unscaledDeltaTime();
    lookX = in.GetGamepadAxis(GamepadAxis::RightX) * perFrame;
    lookY = in.GetGamepadAxis(GamepadAxis::RightY) * perFrame;
  }
  vi.SetAxis(VirtualInput::kHorizontal, source_, std::clamp(x, -1.0f, 1.0f));
  vi.SetAxis(VirtualInput::kVertical, source_, std::clamp(y, -1.0f, 1.0f));
  // The look axes are amounts per frame, not deflections, so they are not clamped to 1.
  vi.SetAxis(VirtualInput::kCameraX, source_, lookX);
  vi.SetAxis(VirtualInput::kCameraY, source_, lookY);

  auto padHeld = [&](GamepadButton b) { return pad && in.GetGamepadButton(b); };
  auto padDown = [&](GamepadButton b) { return pad && in.GetGamepadButtonDown(b); };
  // Key and pad button are merged before feeding, so letting go of one while the other is held
  // keeps the virtual button down.
  FeedButton(vi, VirtualInput::kInteract, source_,
             in.GetKey(Key::E) || padHeld(GamepadButton::West),
             in.GetKeyDown(Key::E) || padDown(GamepadButton::West));
  FeedButton(vi, VirtualInput::kJump, source_,
             in.GetKey(Key::Space) || padHeld(GamepadButton::South),
             in.GetKeyDown(Key::Space) || padDown(GamepadButton::South));
  FeedButton(vi, VirtualInput::kCrouch, source_, in.GetKey(Key::C) || padHeld(GamepadButton::East),
             in.GetKeyDown(Key::C) || padDown(GamepadButton::East));
}

DeviceInputFeed& InstallDeviceInputFeed(engine::Engine& engine) {
  DeviceInputFeed& feed = engine.Singleton<DeviceInputFeed>();
  Installed& installed = engine.Singleton<Installed>();
  if (!installed.done) {
    installed.done = true;
    engine::Engine* e = &engine;
    // The feeder keeps the engine's address and a reference to the feed, so both must outlive it.
    VirtualInput::Of(engine).AddFeeder([e, &feed] { feed.Sample(*e); });
  }
  return feed;
}

}  // namespace kit::touch
