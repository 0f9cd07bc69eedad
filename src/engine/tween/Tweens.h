#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/tween/TweenHandle.h"

namespace engine {

class Engine;
class GameObject;
namespace detail {
struct TweenRecord;
}

/// The tweens of one engine (engine.Singleton<Tweens>(), reached through Of). Steps every
/// tween in FramePhase::Tweens by the frame's scaled delta time, so tweens and their delays
/// stand still at time scale 0. Tweens keep running on inactive targets and end silently (no
/// callback) once Destroy was requested on their target. Game code uses the Tween factories.
class Tweens {
 public:
  /// The module of `engine`, hooked into its tween phase on first use.
  static Tweens& Of(Engine& engine);

  /// Takes a new tween. When it starts (its delay over), it ends silently every running tween
  /// on the same target that writes any of the same properties: the latest to start wins.
  /// A tween requested inside the tween phase (from a callback) takes its first step next frame.
  TweenHandle Add(detail::TweenRecord record);

  /// Every tween whose target is `go`, waiting or running; tweens requested later are not
  /// affected.
  void Pause(const GameObject& go);
  void Resume(const GameObject& go);
  /// Ends them silently, where they are.
  void Cancel(const GameObject& go);

  /// Tweens waiting out a delay or running.
  size_t activeCount() const;

  /// Advances every tween by `dt` scaled seconds (the frame's tween phase calls this).
  void Step(float dt);

 private:
  /// Ends the delay: takes the start values, replaces older tweens, measures a speed tween.
  void Begin(detail::TweenRecord& r);
  void Apply(detail::TweenRecord& r, float k) const;
  /// Advances one started tween by `dt`, ending it (and calling back) at its last play.
  void Advance(detail::TweenRecord& r, float dt);

  Engine* engine_ = nullptr;
  std::vector<std::shared_ptr<detail::TweenRecord>> records_;
  bool stepping_ = false;
};

}  // namespace engine
