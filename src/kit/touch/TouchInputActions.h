#pragma once

namespace engine {
class InputScript;
}

namespace kit::touch {

/// The QA input-script actions of the on-screen input kit; each feeds VirtualInput from its own
/// source for the line's "for" (default 0.1 s), alongside the player's controls:
///   button {name, for}: holds a virtual button ("Interact", "Jump", "Crouch").
///   axis {name, value, for}: holds a virtual axis ("Horizontal", "Vertical", "Camera X",
///     "Camera Y") at value; the camera axes are in "Mouse X" units per frame.
/// An unknown name is an error when the script is parsed.
void RegisterTouchInputActions(engine::InputScript& script);

}  // namespace kit::touch
