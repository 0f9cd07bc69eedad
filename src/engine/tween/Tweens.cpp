#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/runtime/Engine.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

namespace {

using Kind = detail::TweenRecord::Kind;

// Accumulated float frame times fall a hair short of round durations (60 × 1/60 s).
constexpr float kEndSlack = 1e-5f;

/// The rotate-to rule on one axis: a target more than half a turn away moves one turn toward
/// the start, once.
float RotateToEnd(float start, float target) {
  const float change = target - start;
  if (change > 180.0f) return target - 360.0f;
  if (change < -180.0f) return target + 360.0f;
  return target;
}

bool IsRotation(Kind k) {
  return k == Kind::Rotate || k == Kind::RotateLocal || k == Kind::RotateAxis ||
         k == Kind::RotateLocalAxis;
}

bool TargetGone(const detail::TweenRecord& r) {
  if (!r.hasTarget) return false;
  const GameObject* go = r.targetRef.get();
  return go == nullptr || go->isDestroying();
}

bool IsTarget(const detail::TweenRecord& r, const GameObject& go) {
  return r.hasTarget && !r.dead && r.target == &go && r.targetRef.get() == &go;
}

}  // namespace

Tweens& Tweens::Of(Engine& engine) {
  Tweens& t = engine.Singleton<Tweens>();
  if (!t.engine_) {
    t.engine_ = &engine;
    engine.AddSystem(FramePhase::Tweens, [&t] { t.Step(t.engine_->time().deltaTime()); });
  }
  return t;
}

TweenHandle Tweens::Add(detail::TweenRecord record) {
  auto owned = std::make_shared<detail::TweenRecord>(std::move(record));
  records_.push_back(owned);
  return TweenHandle(owned);
}

void Tweens::Pause(const GameObject& go) {
  for (auto& r : records_) {
    if (IsTarget(*r, go)) r->paused = true;
  }
}

void Tweens::Resume(const GameObject& go) {
  for (auto& r : records_) {
    if (IsTarget(*r, go)) r->paused = false;
  }
}

void Tweens::Cancel(const GameObject& go) {
  for (auto& r : records_) {
    if (IsTarget(*r, go)) r->dead = true;
  }
}

size_t Tweens::activeCount() const {
  return static_cast<size_t>(
      std::count_if(records_.begin(), records_.end(), [](const auto& r) { return !r->dead; }));
}

void Tweens::Step(float dt) {
  if (stepping_) return;  // a callback cannot re-enter the phase
  stepping_ = true;
  // By index over the tweens present now: callbacks may add tweens (stepped from next frame);
  // records live on the heap, so a reference stays valid while the vector grows.
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i) {
    detail::TweenRecord& r = *records_[i];
    if (r.dead) continue;
    if (TargetGone(r)) {
      r.dead = true;
      continue;
    }
    if (r.paused) continue;
    float left = dt;
    if (!r.started) {
      r.delayLeft -= left;
      if (r.delayLeft > 0.0f) continue;
      left = -r.delayLeft;  // the part of this frame after the delay ran out
      r.delayLeft = 0.0f;
      Begin(r);
    }
    Advance(r, left);
  }
  std::erase_if(records_, [](const auto& r) { return r->dead; });
  stepping_ = false;
}

void Tweens::Begin(detail::TweenRecord& r) {
  r.started = true;
  if (r.hasTarget && r.mask != 0) {
    // The latest to start owns the property; tweens still waiting keep waiting.
    for (auto& other : records_) {
      if (other.get() != &r && other->started && IsTarget(*other, *r.target) &&
          (other->mask & r.mask) != 0) {
        other->dead = true;
      }
    }
  }
  const Transform* tr = r.hasTarget ? &r.target->transform() : nullptr;
  const int a = r.axis;
  switch (r.kind) {
    case Kind::Move: r.start = tr->position(); break;
    case Kind::MoveLocal: r.start = tr->localPosition(); break;
    case Kind::MoveLocalAxis: r.start = {tr->localPosition()[a], 0.0f, 0.0f}; break;
    case Kind::Rotate: r.start = tr->eulerAngles(); break;
    case Kind::RotateLocal: r.start = tr->localEulerAngles(); break;
    case Kind::RotateAxis: r.start = {tr->eulerAngles()[a], 0.0f, 0.0f}; break;
    case Kind::RotateLocalAxis: r.start = {tr->localEulerAngles()[a], 0.0f, 0.0f}; break;
    case Kind::Scale: r.start = tr->localScale(); break;
    case Kind::ScaleXY: r.start = {tr->localScale().x, tr->localScale().y, 0.0f}; break;
    case Kind::Value: break;  // given with the request
  }
  r.end = r.to;
  if (IsRotation(r.kind)) {
    for (int i = 0; i < 3; ++i) r.end[i] = RotateToEnd(r.start[i], r.to[i]);
  }
  if (r.speed > 0.0f) {
    const glm::vec3 change = r.end - r.start;
    const float size = IsRotation(r.kind)
                           ? std::max({std::abs(change.x), std::abs(change.y), std::abs(change.z)})
                           : glm::length(change);
    r.duration = size / r.speed;
  }
}

void Tweens::Apply(detail::TweenRecord& r, float k) const {
  const glm::vec3 from = r.backward ? r.end : r.start;
  const glm::vec3 to = r.backward ? r.start : r.end;
  const glm::vec3 v = from + (to - from) * k;
  if (r.kind == Kind::Value) {
    if (r.onUpdate) r.onUpdate(v.x);
    return;
  }
  Transform& tr = r.target->transform();
  const int a = r.axis;
  switch (r.kind) {
    case Kind::Move: tr.SetPosition(v); break;
    case Kind::MoveLocal: tr.SetLocalPosition(v); break;
    case Kind::MoveLocalAxis: {
      glm::vec3 p = tr.localPosition();
      p[a] = v.x;
      tr.SetLocalPosition(p);
      break;
    }
    case Kind::Rotate: tr.SetEulerAngles(v); break;
    case Kind::RotateLocal: tr.SetLocalEulerAngles(v); break;
    case Kind::RotateAxis: {
      glm::vec3 e = tr.eulerAngles();
      e[a] = v.x;
      tr.SetEulerAngles(e);
      break;
    }
    case Kind::RotateLocalAxis: {
      glm::vec3 e = tr.localEulerAngles();
      e[a] = v.x;
      tr.SetLocalEulerAngles(e);
      break;
    }
    case Kind::Scale: tr.SetLocalScale(v); break;
    case Kind::ScaleXY: tr.SetLocalScale({v.x, v.y, tr.localScale().z}); break;
    case Kind::Value: break;
  }
}

void Tweens::Advance(detail::TweenRecord& r, float dt) {
  r.elapsed += dt;
  if (r.elapsed + kEndSlack < r.duration) {
    Apply(r, EaseValue(r.ease, r.elapsed / r.duration));
    return;
  }
  // The play ends this frame: its end value exactly, then the next play or the end.
  Apply(r, 1.0f);
  if (r.dead) return;  // an update callback cancelled it
  ++r.loopsDone;
  const bool last = r.loop == LoopMode::Once || (r.loopCount != -1 && r.loopsDone >= r.loopCount);
  if (last) {
    r.dead = true;
    auto done = std::move(r.onComplete);
    if (done) done();
    return;
  }
  // At most one play ends per frame; the rest of the frame carries into the next play.
  r.elapsed = r.duration > 0.0f ? std::min(r.elapsed - r.duration, r.duration) : 0.0f;
  r.elapsed = std::max(r.elapsed, 0.0f);
  if (r.loop == LoopMode::PingPong) r.backward = !r.backward;
  if (r.onLoop) {
    auto loop = r.onLoop;  // the callback may replace itself through its handle
    loop();
  }
}

}  // namespace engine
