#pragma once

#include <coroutine>
#include <functional>
#include <memory>

namespace engine {

class Behaviour;

namespace detail {
struct RoutineState;
enum class WaitKind { None, NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Condition, Routine };
struct WaitRequest {
  WaitKind kind = WaitKind::None;
  double seconds = 0.0;
  std::function<bool()> condition;
};
}  // namespace detail

/// Resume in the next frame, after Update (the plain "wait one frame"), wherever in this frame
/// the wait began.
struct NextFrame {};
/// Resume at the end of this frame, after rendering; a routine that waits again from there
/// resumes at the end of the next frame, never twice in one frame.
struct WaitForEndOfFrame {};
/// Resume after this many seconds of scaled game time (stands still at time scale 0); checked
/// after Update each frame, so a zero wait resumes in the next frame.
struct WaitForSeconds {
  float seconds;
};
/// Resume after this many seconds of real time (runs on at time scale 0). With a fixed frame
/// step real time is simulated, so the wait lasts exactly that many seconds of frames.
struct WaitForSecondsRealtime {
  float seconds;
};
/// Resume in the first frame (after Update) in which the condition holds; checked from the
/// next frame on, so a condition that already holds resumes in the next frame.
struct WaitUntil {
  std::function<bool()> condition;
};

/// Handle of a started routine: wait on it from another routine, stop it, or ask if it ended.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::shared_ptr<detail::RoutineState> state) : state_(std::move(state)) {}
  /// Finished or stopped (a null handle counts as done).
  bool done() const;
  explicit operator bool() const { return state_ != nullptr; }
  const std::shared_ptr<detail::RoutineState>& state() const { return state_; }

 private:
  std::shared_ptr<detail::RoutineState> state_;
};

/// A step-wise routine: a C++20 coroutine that waits with `co_await` on the types above, on a
/// started Coroutine, or on another Routine (which then runs on the same host). Created
/// suspended; nothing runs until Behaviour::StartCoroutine takes it.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct WaitAwaiter {
    detail::WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h);
    void await_resume() const noexcept {}
  };
  struct RoutineAwaiter {
    std::shared_ptr<detail::RoutineState> target;
    bool await_ready() const noexcept;
    void await_suspend(Handle h);
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    /// Routines must not throw: the error is logged and the process aborts.
    void unhandled_exception() noexcept;

    WaitAwaiter await_transform(NextFrame) { return {{detail::WaitKind::NextFrame, 0.0, {}}}; }
    WaitAwaiter await_transform(std::nullptr_t) { return {{detail::WaitKind::NextFrame, 0.0, {}}}; }
    WaitAwaiter await_transform(WaitForEndOfFrame) {
      return {{detail::WaitKind::EndOfFrame, 0.0, {}}};
    }
    WaitAwaiter await_transform(WaitForSeconds w) {
      return {{detail::WaitKind::ScaledSeconds, w.seconds, {}}};
    }
    WaitAwaiter await_transform(WaitForSecondsRealtime w) {
      return {{detail::WaitKind::RealSeconds, w.seconds, {}}};
    }
    WaitAwaiter await_transform(WaitUntil w) {
      return {{detail::WaitKind::Condition, 0.0, std::move(w.condition)}};
    }
    RoutineAwaiter await_transform(const Coroutine& c) { return {c.state()}; }
    /// Runs `sub` on this routine's host and waits for it to finish.
    RoutineAwaiter await_transform(Routine&& sub);
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  explicit operator bool() const { return static_cast<bool>(handle_); }
  /// Hands the coroutine over to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

}  // namespace engine
