#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Value.h"

namespace engine {

class Engine;

/// An input script: one JSON object per line, {"at": seconds of real time, "do": action,
/// …fields}, lines in any order. Each layer registers the actions it can drive; a line with an
/// unknown action or bad fields is an error at parse time, naming the line.
///
/// A line may wait for the game instead of naming a time: lines with "when" and/or "after"
/// (and no "at") run one after another in file order. {"when": {"ev": …, field: value, …}} is
/// due at the first trace event, written after the line before it ran, whose fields equal all
/// those given; {"after": S} is due S seconds of real time after the line before it ran (or,
/// with "when", after the event). Timed and waiting lines mix: "at" lines keep their times.
class InputScript {
 public:
  /// A line's fields reach the actions as an object of engine::Value with its keys in byte
  /// order (as the trace's `input` events show them), at one address for the line's life (a key
  /// for the state of a hold).
  struct Action {
    /// Checks a line's fields; returns an empty string when they are fine, else what is wrong.
    std::function<std::string(const Value& line)> validate;
    /// Applies the line at its time; `hold` is its "for" (seconds, default 0.1).
    std::function<void(Engine& engine, const Value& line)> begin;
    /// Ends a hold (releases a key or button); may be empty.
    std::function<void(Engine& engine, const Value& line)> end;
  };

  void RegisterAction(const std::string& name, Action action) {
    actions_[name] = std::move(action);
  }
  bool HasAction(const std::string& name) const { return actions_.count(name) != 0; }

  /// Reads a script file; false with a one-line reason in `error`.
  bool Load(const std::string& path, std::string* error);
  /// Same from text (tests); `label` names the source in errors.
  bool Parse(const std::string& text, const std::string& label, std::string* error);

  /// Applies lines whose time has come and ends holds whose time is over; called at the start of
  /// each frame (FramePhase::InputFeed) with that frame's real time. Each applied line is traced
  /// as `input`.
  void Apply(Engine& engine, double realTime);
  bool finished() const {
    return next_ >= lines_.size() && nextWaiting_ >= waiting_.size() && holds_.empty();
  }

 private:
  struct Line {
    double at;
    double hold;
    Value fields;
    const Action* action;
  };
  struct Hold {
    double until;
    const Line* line;
  };
  /// What the waiting lines listen for, shared with the trace's listener (which may outlive
  /// the script: it then finds nothing to do).
  struct Waits {
    Value want;           // the "when" of the line now waiting; null: it waits for none
    bool seen = false;    // its event was written
    double seenAt = 0.0;  // the real time it was
  };
  void Run(Engine& engine, const Line& line, double realTime);
  void ArmNextWaiting(double realTime);

  std::map<std::string, Action> actions_;
  std::vector<Line> lines_;
  size_t next_ = 0;
  std::vector<Line> waiting_;  // file order; `at` holds the "after" delay
  size_t nextWaiting_ = 0;
  double lastRan_ = 0.0;  // when the waiting line before the next one ran
  std::shared_ptr<Waits> waits_ = std::make_shared<Waits>();
  bool listening_ = false;
  std::vector<Hold> holds_;
};

/// The actions of the engine layer: "key" (hold a keyboard key), "focus" (the window loses or
/// regains focus: Engine::SetApplicationFocus, device keys released on a loss) and "quit".
void RegisterEngineInputActions(InputScript& script);

}  // namespace engine
