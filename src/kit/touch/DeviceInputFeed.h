#pragma once

namespace engine {
class Engine;
}

namespace kit::touch {

/// Feeds the keyboard and the first gamepad into the virtual buttons and axes, so a desktop
/// player uses the same names as the on-screen controls:
///   W A S D and the arrows → "Horizontal" / "Vertical" (-1, 0 or 1; opposite keys cancel)
///   E → "Interact", Space → "Jump", C → "Crouch"
///   gamepad left stick → "Horizontal" / "Vertical", right stick → "Camera X" / "Camera Y",
///   South → "Jump", West → "Interact", East → "Crouch".
/// The devices are sampled just before each fix of VirtualInput, from the engine's fixed input
/// state of the frame: a key tapped between two frames reads as one press (down and up in the
/// same frame). The right stick turns in "Mouse X" units: full tilt is `gamepadLookSpeed` units
/// per second of real time, so the turn rate does not depend on the frame rate or time scale.
class DeviceInputFeed {
 public:
  /// "Camera X" / "Camera Y" units per second at full tilt of the right stick.
  float gamepadLookSpeed = 75.0f;

  /// Samples the devices into VirtualInput (called by the feeder InstallDeviceInputFeed adds).
  void Sample(engine::Engine& engine);

 private:
  int source_ = 0;
};

/// Installs the keyboard and gamepad feed into an engine once (later calls return the same one);
/// engine.Singleton<DeviceInputFeed>() is it. Install the interface (engine::InstallUi) first,
/// so the on-screen controls are routed before VirtualInput fixes each frame.
DeviceInputFeed& InstallDeviceInputFeed(engine::Engine& engine);

}  // namespace kit::touch
