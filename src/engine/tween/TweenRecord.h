#pragma once

#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace engine::detail {

/// One requested tween as the Tweens module keeps it; handles point at it weakly.
struct TweenRecord {
  enum class Kind {
    Move,             ///< world position
    MoveLocal,        ///< local position
    MoveLocalAxis,    ///< one local position axis
    Rotate,           ///< world Euler angles
    RotateLocal,      ///< local Euler angles
    RotateAxis,       ///< one world Euler axis
    RotateLocalAxis,  ///< one local Euler axis
    Scale,            ///< local scale
    ScaleXY,          ///< local scale x and y
    Value,            ///< a float handed to onUpdate
  };

  /// Bits of the transform a kind writes, per axis: position 0-2, rotation 3-5, scale 6-8.
  static constexpr uint32_t kPosition = 0x007;
  static constexpr uint32_t kRotation = 0x038;
  static constexpr uint32_t kScale = 0x1c0;

  Kind kind = Kind::Value;
  int axis = 0;                  ///< for the single-axis kinds
  GameObject* target = nullptr;  ///< compared by address, valid only while targetRef lives
  Ref<GameObject> targetRef;
  bool hasTarget = false;
  uint32_t mask = 0;  ///< properties written; the latest to start owns them

  glm::vec3 to{0.0f};     ///< the requested end (x only for one-number kinds)
  glm::vec3 start{0.0f};  ///< taken when the delay ends (Value: given)
  glm::vec3 end{0.0f};    ///< `to` after the rotate-to rule

  float duration = 0.0f;
  float speed = 0.0f;  ///< > 0: duration = size of the change / speed, at start
  float delayLeft = 0.0f;
  float elapsed = 0.0f;  ///< within the current loop
  Ease ease = Ease::Linear;
  LoopMode loop = LoopMode::Once;
  int loopCount = 1;  ///< plays in all (ping-pong: legs); -1 endless
  int loopsDone = 0;

  bool started = false;  ///< the delay is over and the start values are taken
  bool paused = false;
  bool dead = false;
  bool backward = false;  ///< on a ping-pong return leg

  std::function<void()> onComplete;
  std::function<void()> onLoop;
  std::function<void(float)> onUpdate;
};

}  // namespace engine::detail
