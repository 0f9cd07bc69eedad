/*
 * Setters write straight into the record that the Tweens module steps, reached through a weak
 * pointer, so a handle never keeps a tween alive.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/runtime/Engine.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

namespace {
// A cancelled or finished record stays in the module until the end of a step, so a successful lock
// alone does not mean the tween is live.
detail::TweenRecord* Live(const std::weak_ptr<detail::TweenRecord>& weak) {
  auto record = weak.lock();
  // The module holds the owning pointer, so the record outlives this call.
  return (record && !record->dead) ? record.get() : nullptr;
}
}  // namespace

TweenHandle& TweenHandle::Ease(engine::Ease ease) {
  if (auto* r = Live(record_)) r->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::Delay(float seconds) {
  if (auto* r = Live(record_); r && !r->started) r->delayLeft = seconds > 0.0f ? seconds : 0.0f;
  return *this;
}

TweenHandle& TweenHandle::Speed(float perSecond) {
  auto* r = Live(record_);
  if (!r || r->started) return *this;
  if (perSecond <= 0.0f) {
    if (auto* e = Engine::TryCurrent()) {
      e->log().Warning("tween: a speed must be above 0; the tween keeps its duration");
    }
    return *this;
  }
  // Only stored here; Tweens::Begin derives the duration, so a change of 10 at speed 4 takes 2.5
  // seconds.
  r->speed = perSecond;
  return *this;
}

TweenHandle& TweenHandle::Loop(LoopMode mode, int count) {
  auto* r = Live(record_);
  if (!r || r->started) return *this;
  if (count == 0 || count < -1) {
    if (auto* e = Engine::TryCurrent()) {
      e->log().Warning("tween: a loop count is -1 (endless) or at least 1; playing it once");
    }
    count = 1;
  }
  r->loop = mode;
  // Once forces a single play, since the count defaults to -1.
  r->loopCount = mode == LoopMode::Once ? 1 : count;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (auto* r = Live(record_)) r->onComplete = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnLoop(std::function<void()> fn) {
  if (auto* r = Live(record_)) r->onLoop = std::move(fn);
  return *this;
}

void TweenHandle::Cancel() {
  // Only marks the record: a callback may cancel during a step, which erases dead records after
  // its loop.
  if (auto* r = Live(record_)) r->dead = true;
}

void TweenHandle::Pause() {
  // A paused tween does not count down its delay either.
  if (auto* r = Live(record_)) r->paused = true;
}

void TweenHandle::Resume() {
  if (auto* r = Live(record_)) r->paused = false;
}

bool TweenHandle::isActive() const {
  return Live(record_) != nullptr;
}

float TweenHandle::duration() const {
  const auto* r = Live(record_);
  return (r && r->started) ? r->duration : -1.0f;
}

}  // namespace engine
