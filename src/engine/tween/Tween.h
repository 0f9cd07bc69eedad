#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class GameObject;

/// Factories for tweens on a game object's transform, each over `seconds` of scaled time
/// (or at a speed: .Speed(perSecond)), set up fluently on the returned handle:
///
///   Tween::Move(go, target, 1.5f).Ease(Ease::OutBack).Delay(0.2f).OnComplete([] { ... });
///
/// Start values are read when the delay ends. Rotations interpolate the Euler angle numbers,
/// so large targets give whole turns; each axis of a rotation first follows the rotate-to
/// rule: a target more than 180° from the start angle is moved one full turn toward the start,
/// once (350 → 10 turns 350 → 370; 0 → 720 turns 0 → 360). Single-axis tweens keep the other
/// axes as they are each frame.
class Tween {
 public:
  static TweenHandle Move(GameObject& go, const glm::vec3& worldPosition, float seconds);
  static TweenHandle MoveLocal(GameObject& go, const glm::vec3& localPosition, float seconds);
  static TweenHandle MoveLocalAxis(GameObject& go, Axis axis, float value, float seconds);

  static TweenHandle Rotate(GameObject& go, const glm::vec3& worldEulerDegrees, float seconds);
  static TweenHandle RotateLocal(GameObject& go, const glm::vec3& localEulerDegrees, float seconds);
  /// One Euler axis, of the local angles (Space::Self) or the world angles.
  static TweenHandle RotateAxis(GameObject& go, Axis axis, float degrees, float seconds,
                                Space space = Space::Self);

  static TweenHandle Scale(GameObject& go, const glm::vec3& localScale, float seconds);
  /// Local scale x and y; z is kept.
  static TweenHandle ScaleXY(GameObject& go, const glm::vec2& localScale, float seconds);

  /// A plain number from `from` to `to`, handed to `onUpdate` every step (the end value last).
  /// Belongs to no object: only its handle pauses or cancels it.
  static TweenHandle Value(float from, float to, float seconds,
                           std::function<void(float)> onUpdate);
  /// The same, owned by `owner`: paused, resumed and cancelled with it, ended when it is
  /// destroyed. It never replaces other tweens.
  static TweenHandle Value(GameObject& owner, float from, float to, float seconds,
                           std::function<void(float)> onUpdate);

  /// Every tween on `go` (see Tweens).
  static void Pause(const GameObject& go);
  static void Resume(const GameObject& go);
  static void Cancel(const GameObject& go);
};

}  // namespace engine
