#pragma once

#include <cstdint>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Behaviour;
class Log;
class Scheduler;
class Time;

namespace detail {
struct RoutineState {
  Routine::Handle handle;
  Scheduler* scheduler = nullptr;
  Behaviour* host = nullptr;
  uint64_t seq = 0;
  WaitKind wait = WaitKind::None;
  uint64_t waitFrame = 0;  // frame in which the current wait began
  double wakeAt = 0.0;
  std::function<bool()> condition;
  std::vector<std::shared_ptr<RoutineState>> waiters;
  bool running = false;
  bool done = false;
  bool stopped = false;
  bool isInvoke = false;
};
}  // namespace detail

/// Runs the step-wise routines of one engine. Routines due in the same phase resume in the
/// order they were started. A routine belongs to the behaviour it was started on; it is stopped
/// when that behaviour's object is deactivated or destroyed, or on request. A wait for the next
/// frame, for zero seconds or on a condition never ends in the frame it began: it is looked at
/// from the next frame's routine phase on (only a wait for the end of the frame ends in it).
class Scheduler {
 public:
  Scheduler(const Time& time, Log& log) : time_(time), log_(log) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// Takes the routine and runs its first step now. The host must be active (checked by the
  /// caller).
  Coroutine Start(Behaviour& host, Routine routine, bool isInvoke = false);
  void Stop(detail::RoutineState* state);
  /// Stops the host's routines; with `invokesOnly`, only its pending named calls.
  void StopAll(Behaviour& host, bool invokesOnly = false);

  /// Phase after Update: next-frame waits, elapsed scaled and real waits, conditions.
  void ResumeTimed();
  /// Phase after rendering.
  void ResumeEndOfFrame();

  size_t liveCount() const { return live_.size(); }

  // Called by awaiters from inside a running routine.
  void Suspend(detail::RoutineState* state, detail::WaitRequest request);
  void WaitFor(detail::RoutineState* waiter, const std::shared_ptr<detail::RoutineState>& target);

 private:
  using StatePtr = std::shared_ptr<detail::RoutineState>;
  struct Timed {
    double wakeAt;
    uint64_t seq;
    StatePtr state;
  };
  struct Later {
    bool operator()(const Timed& a, const Timed& b) const {
      return a.wakeAt != b.wakeAt ? a.wakeAt > b.wakeAt : a.seq > b.seq;
    }
  };
  using TimedQueue = std::priority_queue<Timed, std::vector<Timed>, Later>;

  void Step(const StatePtr& state);
  /// Queues for the first routine phase of a later frame than the current one.
  void QueueNextFrame(const StatePtr& state);
  void RunBatch(std::vector<StatePtr>& batch);
  void Finish(const StatePtr& state);
  void ResumeWaiters(const std::vector<StatePtr>& waiters);
  void Release(detail::RoutineState* state);
  static void PopDue(TimedQueue& queue, double now, std::vector<StatePtr>& out);

  const Time& time_;
  Log& log_;
  uint64_t nextSeq_ = 1;
  std::unordered_map<detail::RoutineState*, StatePtr> live_;
  std::vector<StatePtr> nextFrame_;
  std::vector<StatePtr> endOfFrame_;
  std::vector<StatePtr> conditions_;
  TimedQueue scaled_;
  TimedQueue real_;
  std::vector<StatePtr>* currentBatch_ = nullptr;
};

}  // namespace engine
