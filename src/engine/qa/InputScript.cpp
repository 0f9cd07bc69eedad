/*
 * Plays scripted input from text holding one JSON object per line. Parse checks every line and
 * sorts it into one of two lists: timed lines ordered by "at", and waiting lines, which form a
 * chain in file order. Apply ends expired holds, runs the timed lines that are due and then moves
 * along the chain, while a trace listener notes when the awaited event occurs. Actions must be
 * registered before parsing, because unknown names are refused and each line keeps a pointer to
 * its action.
 */
#include "engine/qa/InputScript.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"

namespace engine {

namespace {
// Seconds a line is held when it has no "for"; it matters only for actions with an `end`.
constexpr double kDefaultHold = 0.1;
// Frame times are sums of steps; a line due up to rounding fires in that frame.
constexpr double kTolerance = 1e-7;
// A script far larger than any test's is a mistake (or /dev/zero); so is a time beyond a day.
constexpr std::streamsize kMaxScriptBytes = 16 << 20;
constexpr double kMaxSeconds = 86'400.0;

bool IsSeconds(const Value& v) {
  return v.isNumber() && v.asNumber() >= 0.0 && v.asNumber() <= kMaxSeconds;
}
}  // namespace

bool InputScript::Load(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read input script '" + path + "'";
    return false;
  }
  std::string text(static_cast<size_t>(kMaxScriptBytes) + 1, '\0');
  // Asking for one byte more than allowed tells a file of exactly 16 MiB from a larger one, even
  // for a source that never ends.
  in.read(text.data(), kMaxScriptBytes + 1);
  if (in.gcount() > kMaxScriptBytes) {
    *error = "input script '" + path + "' is larger than " + std::to_string(kMaxScriptBytes >> 20) +
             " MiB";
    return false;
  }
  text.resize(static_cast<size_t>(in.gcount()));
  return Parse(text, path, error);
}

bool InputScript::Parse(const std::string& text, const std::string& label, std::string* error) {
  // Everything is reset so that a script can be parsed again. holds_ points at lines in the two
  // lists, so it has to be emptied with them.
  lines_.clear();
  holds_.clear();
  next_ = 0;
  waiting_.clear();
  nextWaiting_ = 0;
  lastRan_ = 0.0;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const auto first = raw.find_first_not_of(" \t\r");
    // Blank lines are skipped but still counted, so reported numbers match the file.
    if (first == std::string::npos) continue;
    const std::string where = label + ":" + std::to_string(number) + ": ";
    std::optional<Value> parsed = Value::Parse(raw);
    if (!parsed) {  // malformed, or a number beyond a double
      *error = where + "not a JSON object: " + raw.substr(first, 60);
      return false;
    }
    Value j = std::move(*parsed);
    if (!j.isObject()) {
      *error = where + "each line is one JSON object";
      return false;
    }
    // Keys in byte order, as the trace has always written a line's fields.
    j.SortKeys();
    const bool waits = j.Has("when") || j.Has("after");
    if (waits && j.Has("at")) {
      *error =
          where + "\"at\" is a time, \"when\" and \"after\" wait for the line before: not both";
      return false;
    }
    if (!waits && (!j.Has("at") || !IsSeconds(j.Get("at")))) {
      *error = where + "needs \"at\": seconds of real time (a number from 0 to 86400)";
      return false;
    }
    if (j.Has("after") && !IsSeconds(j.Get("after"))) {
      *error = where + "\"after\" is seconds (a number from 0 to 86400)";
      return false;
    }
    if (j.Has("when") && (!j.Get("when").isObject() || !j.Get("when").Get("ev").isString())) {
      *error = where + "\"when\" is the trace event to wait for: {\"ev\": name, field: value, …}";
      return false;
    }
    if (!j.Get("do").isString()) {
      *error = where + "needs \"do\": the action";
      return false;
    }
    const std::string action = j.Get("do").asString();
    auto it = actions_.find(action);
    if (it == actions_.end()) {
      std::string known;
      for (const auto& [name, a] : actions_) known += (known.empty() ? "" : ", ") + name;
      *error = where + "unknown action '" + action + "' (this build knows: " + known + ")";
      return false;
    }
    double hold = kDefaultHold;
    if (j.Has("for")) {
      if (!IsSeconds(j.Get("for"))) {
        *error = where + "\"for\" is seconds (a number from 0 to 86400)";
        return false;
      }
      hold = j.Get("for").asNumber();
    }
    if (it->second.validate) {
      // An empty text means the line is valid.
      const std::string problem = it->second.validate(j);
      if (!problem.empty()) {
        *error = where + action + ": " + problem;
        return false;
      }
    }
    if (waits) {
      const double after = j.Get("after").asNumber();  // 0 when absent
      // For a waiting line the first field is a delay and not a point in time.
      waiting_.push_back({after, hold, std::move(j), &it->second});
    } else {
      const double at = j.Get("at").asNumber();
      lines_.push_back({at, hold, std::move(j), &it->second});
    }
  }
  ArmNextWaiting(0.0);
  // Stable, so lines with equal times run in file order. Sorting happens before any hold points at
  // a line.
  std::stable_sort(lines_.begin(), lines_.end(),
                   [](const Line& a, const Line& b) { return a.at < b.at; });
  return true;
}

void InputScript::Apply(Engine& engine, double realTime) {
  // End holds first, so a key released and pressed again in one frame reads as a new press.
  for (size_t i = 0; i < holds_.size();) {
    if (holds_[i].until <= realTime + kTolerance) {
      if (holds_[i].line->action->end) holds_[i].line->action->end(engine, holds_[i].line->fields);
      holds_.erase(holds_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // The listener is added once. It holds only a weak pointer to the shared state, so it does
  // nothing after the script is gone.
  if (!listening_ && !waiting_.empty()) {
    listening_ = true;
    std::weak_ptr<Waits> weak = waits_;
    engine.trace().AddListener([weak, &engine](std::string_view, const Trace::Fields& fields) {
      auto w = weak.lock();
      if (!w || w->want.isNull() || w->seen) return;
      // Every wanted field must be present and equal, while extra event fields are ignored: a wait
      // naming only "ev" and "key" matches whatever the value is.
      for (const auto& [key, value] : w->want.members()) {
        const Value* has = fields.Find(key);
        if (!has || !(*has == value)) return;
      }
      w->seen = true;
      w->seenAt = engine.time().realtimeSinceStartup();
    });
  }
  while (next_ < lines_.size() && lines_[next_].at <= realTime + kTolerance) {
    Run(engine, lines_[next_++], realTime);
  }
  while (nextWaiting_ < waiting_.size()) {
    const Line& line = waiting_[nextWaiting_];
    const bool wantsEvent = line.fields.Has("when");
    // The chain stops at the first line that is not ready, so later ones never overtake it.
    if (wantsEvent && !waits_->seen) break;
    // With "when", the delay counts from the event, otherwise from the moment the previous waiting
    // line ran. If that was at 2.0, "after" 0.5 is due at 2.5.
    const double from = wantsEvent ? waits_->seenAt : lastRan_;
    if (from + line.at > realTime + kTolerance) break;
    ++nextWaiting_;
    lastRan_ = realTime;
    // The next wait is armed before this line runs, so an event the line itself causes can already
    // satisfy it.
    ArmNextWaiting(realTime);
    Run(engine, line, realTime);
  }
}

void InputScript::ArmNextWaiting(double realTime) {
  waits_->want = nullptr;
  if (nextWaiting_ < waiting_.size()) waits_->want = waiting_[nextWaiting_].fields.Get("when");
  // Events seen before this point do not count for the new line.
  waits_->seen = false;
  waits_->seenAt = realTime;
}

void InputScript::Run(Engine& engine, const Line& line, double realTime) {
  if (engine.trace().enabled()) engine.trace().Write("input", line.fields);
  if (line.action->begin) line.action->begin(engine, line.fields);
  // The hold outlasts this Apply even with "for" 0, because holds are ended only at the start of a
  // call. The pointer stays valid because the lists change only in Parse.
  if (line.action->end) holds_.push_back({realTime + line.hold, &line});
}

void RegisterEngineInputActions(InputScript& script) {
  InputScript::Action key;
  // Rejecting unknown names while parsing lets `begin` and `end` look the key up again without a
  // check.
  key.validate = [](const Value& j) -> std::string {
    if (!j.Get("key").isString()) return "needs \"key\": a key name such as \"Escape\"";
    if (KeyFromName(j.Get("key").asString()) == Key::Unknown) {
      return "unknown key '" + j.Get("key").asString() + "'";
    }
    return {};
  };
  key.begin = [](Engine& e, const Value& j) {
    e.input().SetScriptedKey(KeyFromName(j.Get("key").asString()), true);
  };
  key.end = [](Engine& e, const Value& j) {
    e.input().SetScriptedKey(KeyFromName(j.Get("key").asString()), false);
  };
  script.RegisterAction("key", std::move(key));

  // The window losing or regaining focus (the page hidden or shown), as the platform reports it.
  InputScript::Action focus;
  focus.validate = [](const Value& j) -> std::string {
    return j.Get("value").isBool() ? "" : "needs \"value\": true (focus back) or false (lost)";
  };
  focus.begin = [](Engine& e, const Value& j) {
    const bool has = j.Get("value").asBool();
    // On a loss, device keys are released before the engine is told about it.
    if (!has) e.input().ReleaseDeviceKeys();
    e.SetApplicationFocus(has);
  };
  script.RegisterAction("focus", std::move(focus));

  InputScript::Action quit;
  // Without an `end` no hold is created, so "for" has no effect on this action.
  quit.begin = [](Engine& e, const Value&) { e.Quit(); };
  script.RegisterAction("quit", std::move(quit));
}

}  // namespace engine
