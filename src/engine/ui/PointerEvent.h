#pragma once

#include <glm/glm.hpp>

namespace engine {

class GameObject;

/// What a pointer hook (OnPointerDown / OnPointerDrag / OnPointerUp) is told. Positions are
/// screen pixels, origin at the bottom left. Valid only during the call.
struct PointerEvent {
  glm::vec2 position{0.0f};       ///< where the pointer is now
  glm::vec2 delta{0.0f};          ///< movement since the last frame
  glm::vec2 pressPosition{0.0f};  ///< where the press began
  int fingerId = -1;              ///< -1 for the mouse, else the finger's id
  GameObject* pressed = nullptr;  ///< the object that took the press (gets all three hooks)
  /// The UI object under the pointer now that would take a press there (a button, a slider or
  /// the hit element itself); null over no UI, and always null for presses on colliders.
  GameObject* hovered = nullptr;
};

}  // namespace engine
