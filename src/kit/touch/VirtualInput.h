#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace kit::touch {

/// The named virtual buttons ("Interact", "Jump", "Crouch") and axes ("Horizontal", "Vertical",
/// "Camera X", "Camera Y") of one engine, read by name by the first-person kit and the game.
///
/// Several sources feed one name at once (an on-screen control, the keyboard, a gamepad, the
/// QA script), each under its own source id: a button is held while any source holds it, an
/// axis is the sum of its sources ("Horizontal" and "Vertical" clamped to -1..1, the camera axes
/// not). The state readers see is fixed once per frame, in FramePhase::Input after the pointer
/// routing that moves the on-screen controls, so "went down this frame" is true in exactly one
/// frame per press for every reader, and a control touched in a frame is read in that frame.
/// Unknown names read as released and 0.
class VirtualInput {
 public:
  static constexpr const char* kInteract = "Interact";
  static constexpr const char* kJump = "Jump";
  static constexpr const char* kCrouch = "Crouch";
  static constexpr const char* kHorizontal = "Horizontal";
  static constexpr const char* kVertical = "Vertical";
  static constexpr const char* kCameraX = "Camera X";
  static constexpr const char* kCameraY = "Camera Y";

  /// The engine's instance; installs its frame hook on first use (after the UI's routing when
  /// the UI is installed first).
  static VirtualInput& Of(engine::Engine& engine);

  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  float GetAxis(std::string_view name) const;

  /// A new source id, unique in this engine's instance.
  int NewSource() { return nextSource_++; }
  /// Feeds between or during frames; takes effect at the next fix.
  void SetButton(std::string_view name, int source, bool held);
  void SetAxis(std::string_view name, int source, float value);
  /// Drops every button and axis the source feeds (a control hidden or destroyed).
  void ReleaseSource(int source);
  /// Called just before each fix (keyboard and gamepad feeds sample the devices here).
  void AddFeeder(std::function<void()> feeder) { feeders_.push_back(std::move(feeder)); }

  /// Runs the feeders and fixes this frame's state; the frame hook calls it.
  void Fix();

 private:
  struct Button {
    std::string name;
    std::vector<int> holders;
    bool wasHeld = false;  // held in the last fixed frame
    bool pressed = false;  // went down since the last fix (even if already up again)
    bool released = false;
    bool held = false, down = false, up = false;  // fixed
  };
  struct Axis {
    std::string name;
    std::vector<std::pair<int, float>> values;
    float fixed = 0.0f;
  };
  Button* FindButton(std::string_view name, bool create);
  const Button* FindButton(std::string_view name) const;
  Axis* FindAxis(std::string_view name, bool create);
  const Axis* FindAxis(std::string_view name) const;

  std::vector<Button> buttons_;
  std::vector<Axis> axes_;
  std::vector<std::function<void()>> feeders_;
  int nextSource_ = 1;
  bool installed_ = false;
};

}  // namespace kit::touch
