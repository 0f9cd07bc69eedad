#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/scene/Event.h"

namespace kit::touch {

/// The look surface: put it on a UI object whose Image takes presses (usually full screen,
/// invisible, behind the other controls). A finger or the mouse dragging on it feeds
/// "Camera X" / "Camera Y" with the drag of the frame, in the units of "Mouse X" / "Mouse Y"
/// (screen pixels × 0.1, y up), scaled by referenceHeight / screen height so that a swipe over
/// the same part of the screen turns as far on a phone's dense screen as on a desktop window
/// (referenceHeight 0 keeps plain pixels). The axes read 0 in every frame without movement.
///
/// The area follows only the pointer that pressed it; other fingers landing on it meanwhile are
/// ignored. The drag is summed between two fixes of VirtualInput and handed over at the fix, so
/// the movement of a frame is read in that frame and never twice. Hidden while dragged it drops
/// the drag and both axes read 0.
///
/// Where the platform looks with a locked pointer (Input::pointerLockLook, a desktop browser), a
/// mouse press on the area locks the pointer instead of dragging: from then on the mouse's
/// motion turns the view, with no button held, until the lock ends (Escape) or the area hides.
/// Where the platform takes the pointer by itself (Input::pointerLockAuto, a desktop with a
/// mouse and no touch screen), the area locks it with no click whenever it is uncovered.
/// Either way the pointer is given back while the area is covered — the middle of the screen
/// shows something else that takes presses (a panel, a dialog, the keypad) — or time stands
/// still (paused, a level's end), so the cursor is there for the panel's buttons.
class TouchLookArea final : public engine::Behaviour {
 public:
  /// The screen height (pixels) at which one pixel of drag is one pixel of "Mouse X".
  float referenceHeight = 720.0f;
  /// Invoked in every frame of a drag in which the pointer moved (in pointer routing).
  engine::Event onDrag;

  bool isDragging() const { return dragging_; }
  /// The pointer is locked to this area's look (see above).
  bool isMouseLooking() const { return mouseLook_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnPointerDrag(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  void Reflect(engine::Reflector& r) override;

  /// Hands the drag summed since the last call to VirtualInput; the kit's feeder calls it.
  void Flush();
  /// Takes or gives back the pointer as the screen now asks (see above); the kit calls it once
  /// a frame, after the interface's layout.
  void FollowPlay();

 private:
  void Drag(const glm::vec2& delta);
  void BeginMouseLook();
  void EndMouseLook();
  /// True while time runs and the middle of the screen presses this area.
  bool Uncovered() const;

  int source_ = 0;
  bool dragging_ = false;
  bool mouseLook_ = false;
  int finger_ = 0;
  glm::vec2 pending_{0.0f};  // drag in pixels since the last flush
};

}  // namespace kit::touch
