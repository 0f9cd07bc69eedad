#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
// Clocks are sums of frame steps; a wait that is due up to rounding counts as due.
constexpr double kDueTolerance = 1e-7;
}  // namespace

// ---- Routine ---------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "greasepaint: a routine threw: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "greasepaint: a routine threw an unknown exception\n");
  }
  std::abort();
}

void Routine::WaitAwaiter::await_suspend(Handle h) {
  detail::RoutineState* s = h.promise().state;
  s->scheduler->Suspend(s, std::move(request));
}

bool Routine::RoutineAwaiter::await_ready() const noexcept {
  return !target || target->done;
}

void Routine::RoutineAwaiter::await_suspend(Handle h) {
  detail::RoutineState* s = h.promise().state;
  s->scheduler->WaitFor(s, target);
}

Routine::RoutineAwaiter Routine::promise_type::await_transform(Routine&& sub) {
  Coroutine c = state->scheduler->Start(*state->host, std::move(sub), state->isInvoke);
  return {c.state()};
}

bool Coroutine::done() const {
  return !state_ || state_->done;
}

// ---- Scheduler -------------------------------------------------------------------------------

Scheduler::~Scheduler() {
  for (auto& [raw, state] : live_) {
    if (state->handle) state->handle.destroy();
    state->handle = nullptr;
  }
}

Coroutine Scheduler::Start(Behaviour& host, Routine routine, bool isInvoke) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  auto state = std::make_shared<detail::RoutineState>();
  state->handle = h;
  state->scheduler = this;
  state->host = &host;
  state->seq = nextSeq_++;
  state->isInvoke = isInvoke;
  h.promise().state = state.get();
  live_.emplace(state.get(), state);
  host.routines_.push_back(state.get());
  Step(state);
  return Coroutine(state);
}

void Scheduler::Release(detail::RoutineState* s) {
  if (s->host) {
    auto& list = s->host->routines_;
    list.erase(std::remove(list.begin(), list.end(), s), list.end());
    s->host = nullptr;
  }
  if (s->handle) {
    s->handle.destroy();
    s->handle = nullptr;
  }
  // The queues may still hold the state; they skip it because it is done or stopped.
  live_.erase(s);
}

void Scheduler::Stop(detail::RoutineState* s) {
  if (!s || s->done || s->stopped) return;
  s->stopped = true;
  s->done = true;
  auto keep = live_.count(s) ? live_[s] : nullptr;  // waiters may hold the last reference
  std::vector<StatePtr> waiters = std::move(s->waiters);
  if (s->running) {
    // Still on the call stack: its frame is destroyed when it next suspends.
    if (s->host) {
      auto& list = s->host->routines_;
      list.erase(std::remove(list.begin(), list.end(), s), list.end());
      s->host = nullptr;
    }
  } else {
    Release(s);
  }
  // A routine waiting on a stopped one goes on, as it would after a finish.
  ResumeWaiters(waiters);
}

void Scheduler::StopAll(Behaviour& host, bool invokesOnly) {
  std::vector<detail::RoutineState*> list = host.routines_;
  for (detail::RoutineState* s : list) {
    if (!invokesOnly || s->isInvoke) Stop(s);
  }
}

void Scheduler::QueueNextFrame(const StatePtr& state) {
  state->wait = detail::WaitKind::NextFrame;
  state->waitFrame = time_.frameCount();
  nextFrame_.push_back(state);
}

void Scheduler::Suspend(detail::RoutineState* s, detail::WaitRequest request) {
  auto it = live_.find(s);
  if (it == live_.end() || s->stopped) return;  // stopped while running: freed by Step
  const StatePtr& state = it->second;
  // The clocks only move between frames, so a wait of (about) zero seconds would otherwise be
  // due in the phase that is running now; it waits for the next frame instead.
  if ((request.kind == detail::WaitKind::ScaledSeconds ||
       request.kind == detail::WaitKind::RealSeconds) &&
      request.seconds <= kDueTolerance) {
    request.kind = detail::WaitKind::NextFrame;
  }
  state->wait = request.kind;
  state->waitFrame = time_.frameCount();
  switch (request.kind) {
    case detail::WaitKind::NextFrame: nextFrame_.push_back(state); break;
    case detail::WaitKind::EndOfFrame: endOfFrame_.push_back(state); break;
    case detail::WaitKind::ScaledSeconds:
      state->wakeAt = time_.time() + request.seconds;
      scaled_.push({state->wakeAt, state->seq, state});
      break;
    case detail::WaitKind::RealSeconds:
      state->wakeAt = time_.realtimeSinceStartup() + request.seconds;
      real_.push({state->wakeAt, state->seq, state});
      break;
    case detail::WaitKind::Condition:
      state->condition = std::move(request.condition);
      conditions_.push_back(state);
      break;
    case detail::WaitKind::None:
    case detail::WaitKind::Routine: QueueNextFrame(state); break;
  }
}

void Scheduler::WaitFor(detail::RoutineState* waiter, const StatePtr& target) {
  auto it = live_.find(waiter);
  if (it == live_.end() || waiter->stopped) return;  // stopped while running: freed by Step
  waiter->wait = detail::WaitKind::Routine;
  target->waiters.push_back(it->second);
}

void Scheduler::Step(const StatePtr& state) {
  if (state->done || state->stopped || !state->handle) return;
  Behaviour* host = state->host;
  if (!host || host->isDestroying() || !host->gameObject().activeInHierarchy()) {
    Stop(state.get());
    return;
  }
  state->wait = detail::WaitKind::None;
  state->running = true;
  state->handle.resume();
  state->running = false;
  if (state->stopped) {
    Release(state.get());
    return;
  }
  if (state->handle.done()) Finish(state);
}

void Scheduler::Finish(const StatePtr& state) {
  state->done = true;
  std::vector<StatePtr> waiters = std::move(state->waiters);
  Release(state.get());
  ResumeWaiters(waiters);
}

void Scheduler::ResumeWaiters(const std::vector<StatePtr>& waiters) {
  for (const auto& w : waiters) {
    if (w->stopped) continue;
    if (currentBatch_) {
      currentBatch_->push_back(w);  // in this same pass
    } else {
      // Ended inside StartCoroutine or outside a phase: the waiter goes on next frame.
      QueueNextFrame(w);
    }
  }
}

void Scheduler::PopDue(TimedQueue& queue, double now, std::vector<StatePtr>& out) {
  while (!queue.empty() && queue.top().wakeAt <= now + kDueTolerance) {
    StatePtr s = queue.top().state;
    queue.pop();
    // Skip entries left behind by a stop or a re-wait.
    if (!s->done) out.push_back(std::move(s));
  }
}

void Scheduler::RunBatch(std::vector<StatePtr>& batch) {
  std::sort(batch.begin(), batch.end(),
            [](const StatePtr& a, const StatePtr& b) { return a.get()->seq < b.get()->seq; });
  std::vector<StatePtr>* outer = currentBatch_;
  currentBatch_ = &batch;
  // Waiters released by a finish are appended and run in this same pass.
  for (size_t i = 0; i < batch.size(); ++i) {
    StatePtr s = batch[i];
    Step(s);
  }
  currentBatch_ = outer;
  batch.clear();
}

void Scheduler::ResumeTimed() {
  const uint64_t frame = time_.frameCount();
  std::vector<StatePtr> due;
  {
    std::vector<StatePtr> waiting;
    waiting.swap(nextFrame_);
    for (auto& s : waiting) {
      if (s->done) continue;
      if (s->waitFrame < frame) {
        due.push_back(std::move(s));
      } else {
        nextFrame_.push_back(std::move(s));  // began this frame: the next one
      }
    }
  }
  const auto keepWaiting = [](const StatePtr& s, detail::WaitKind kind) {
    return !s->done && s->wait == kind;
  };
  std::vector<StatePtr> timed;
  PopDue(scaled_, time_.time(), timed);
  PopDue(real_, time_.realtimeSinceStartup(), timed);
  for (auto& s : timed) {
    if (keepWaiting(s, detail::WaitKind::ScaledSeconds) ||
        keepWaiting(s, detail::WaitKind::RealSeconds)) {
      due.push_back(std::move(s));
    }
  }
  if (!conditions_.empty()) {
    // A condition may run any code, even start routines that wait on conditions: work on a
    // copy and keep what was added meanwhile.
    std::vector<StatePtr> checking;
    checking.swap(conditions_);
    std::vector<StatePtr> waiting;
    for (auto& s : checking) {
      if (s->done || s->wait != detail::WaitKind::Condition) continue;
      if (s->waitFrame < frame && s->condition && s->condition()) {
        s->condition = nullptr;
        due.push_back(s);
      } else {
        waiting.push_back(s);
      }
    }
    waiting.insert(waiting.end(), conditions_.begin(), conditions_.end());
    conditions_.swap(waiting);
  }
  if (!due.empty()) RunBatch(due);
}

void Scheduler::ResumeEndOfFrame() {
  if (endOfFrame_.empty()) return;
  std::vector<StatePtr> due;
  due.swap(endOfFrame_);
  due.erase(std::remove_if(due.begin(), due.end(), [](const StatePtr& s) { return s->done; }),
            due.end());
  RunBatch(due);
}

}  // namespace engine
