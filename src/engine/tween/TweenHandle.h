#pragma once

#include <functional>
#include <memory>

#include "engine/tween/Ease.h"

namespace engine {

namespace detail {
struct TweenRecord;
}

/// What a tween does when it reaches its end.
enum class LoopMode {
  Once,      ///< plays one time
  Loop,      ///< restarts from the start values
  PingPong,  ///< plays back to the start values; each leg counts as one loop
};

/// One axis of a position, Euler angle triple or scale.
enum class Axis { X = 0, Y = 1, Z = 2 };

/// A weak handle to one requested tween, returned by the Tween factories and used to set it up
/// fluently. Settings that shape the run (Delay, Speed, Loop) take effect when made before the
/// tween's first step, i.e. in the frame it was requested; Ease and callbacks at any time. Every
/// call on a handle whose tween has ended (or on an empty handle) does nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<detail::TweenRecord> record) : record_(std::move(record)) {}

  TweenHandle& Ease(engine::Ease ease);
  /// Scaled seconds to wait before the start values are taken and the tween begins.
  TweenHandle& Delay(float seconds);
  /// Replaces the duration by size of the change / speed, measured when the tween starts:
  /// units per second for moves and scales (straight-line distance), degrees per second for
  /// rotations (the largest change of any axis), value units per second for values.
  TweenHandle& Speed(float perSecond);
  /// `count` plays in all (a ping-pong leg is one); -1 plays on until cancelled.
  TweenHandle& Loop(LoopMode mode, int count = -1);
  /// Runs once, in the tween phase, after the last play ends with the end value written.
  /// Never runs for endless loops, cancelled tweens or destroyed targets.
  TweenHandle& OnComplete(std::function<void()> fn);
  /// Runs in the tween phase after each play (or leg) that another play follows.
  TweenHandle& OnLoop(std::function<void()> fn);

  /// Ends the tween where it is, silently (no completion callback).
  void Cancel();
  void Pause();
  void Resume();
  /// True while the tween is waiting out its delay or running.
  bool isActive() const;
  /// Seconds one play takes; known once the tween has started (a speed tween measures its
  /// change then), -1 before and after.
  float duration() const;

 private:
  std::weak_ptr<detail::TweenRecord> record_;
};

}  // namespace engine
