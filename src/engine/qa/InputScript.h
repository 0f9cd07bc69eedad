#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Engine;

/// A timed input script: one JSON object per line, {"at": seconds of real time, "do": action,
/// …fields}, lines in any order. Each layer registers the actions it can drive; a line with an
/// unknown action or bad fields is an error at parse time, naming the line.
class InputScript {
 public:
  struct Action {
    /// Checks a line's fields; returns an empty string when they are fine, else what is wrong.
    std::function<std::string(const nlohmann::json& line)> validate;
    /// Applies the line at its time; `hold` is its "for" (seconds, default 0.1).
    std::function<void(Engine& engine, const nlohmann::json& line)> begin;
    /// Ends a hold (releases a key or button); may be empty.
    std::function<void(Engine& engine, const nlohmann::json& line)> end;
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
  bool finished() const { return next_ >= lines_.size() && holds_.empty(); }

 private:
  struct Line {
    double at;
    double hold;
    nlohmann::json fields;
    const Action* action;
  };
  struct Hold {
    double until;
    const Line* line;
  };
  std::map<std::string, Action> actions_;
  std::vector<Line> lines_;
  size_t next_ = 0;
  std::vector<Hold> holds_;
};

/// The actions of the engine layer: "key" (hold a keyboard key) and "quit".
void RegisterEngineInputActions(InputScript& script);

}  // namespace engine
