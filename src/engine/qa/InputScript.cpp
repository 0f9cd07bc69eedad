#include "engine/qa/InputScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace engine {

namespace {
constexpr double kDefaultHold = 0.1;
// Frame times are sums of steps; a line due up to rounding fires in that frame.
constexpr double kTolerance = 1e-7;
// A script far larger than any test's is a mistake (or /dev/zero); so is a time beyond a day.
constexpr std::streamsize kMaxScriptBytes = 16 << 20;
constexpr double kMaxSeconds = 86'400.0;

bool IsSeconds(const nlohmann::json& v) {
  return v.is_number() && v.get<double>() >= 0.0 && v.get<double>() <= kMaxSeconds;
}
}  // namespace

bool InputScript::Load(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read input script '" + path + "'";
    return false;
  }
  std::string text(static_cast<size_t>(kMaxScriptBytes) + 1, '\0');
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
  lines_.clear();
  holds_.clear();
  next_ = 0;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const auto first = raw.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const std::string where = label + ":" + std::to_string(number) + ": ";
    nlohmann::json j;
    try {
      j = nlohmann::json::parse(raw);
    } catch (const nlohmann::json::exception&) {  // malformed, or a number beyond a double
      *error = where + "not a JSON object: " + raw.substr(first, 60);
      return false;
    }
    if (!j.is_object()) {
      *error = where + "each line is one JSON object";
      return false;
    }
    if (!j.contains("at") || !IsSeconds(j["at"])) {
      *error = where + "needs \"at\": seconds of real time (a number from 0 to 86400)";
      return false;
    }
    if (!j.contains("do") || !j["do"].is_string()) {
      *error = where + "needs \"do\": the action";
      return false;
    }
    const std::string action = j["do"].get<std::string>();
    auto it = actions_.find(action);
    if (it == actions_.end()) {
      std::string known;
      for (const auto& [name, a] : actions_) known += (known.empty() ? "" : ", ") + name;
      *error = where + "unknown action '" + action + "' (this build knows: " + known + ")";
      return false;
    }
    double hold = kDefaultHold;
    if (j.contains("for")) {
      if (!IsSeconds(j["for"])) {
        *error = where + "\"for\" is seconds (a number from 0 to 86400)";
        return false;
      }
      hold = j["for"].get<double>();
    }
    if (it->second.validate) {
      const std::string problem = it->second.validate(j);
      if (!problem.empty()) {
        *error = where + action + ": " + problem;
        return false;
      }
    }
    lines_.push_back({j["at"].get<double>(), hold, std::move(j), &it->second});
  }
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
  while (next_ < lines_.size() && lines_[next_].at <= realTime + kTolerance) {
    const Line& line = lines_[next_++];
    if (engine.trace().enabled()) {
      Trace::Fields f = Trace::Fields::object();
      for (auto it = line.fields.begin(); it != line.fields.end(); ++it) f[it.key()] = it.value();
      engine.trace().Write("input", f);
    }
    if (line.action->begin) line.action->begin(engine, line.fields);
    if (line.action->end) holds_.push_back({realTime + line.hold, &line});
  }
}

void RegisterEngineInputActions(InputScript& script) {
  InputScript::Action key;
  key.validate = [](const nlohmann::json& j) -> std::string {
    if (!j.contains("key") || !j["key"].is_string())
      return "needs \"key\": a key name such as \"Escape\"";
    if (KeyFromName(j["key"].get<std::string>()) == Key::Unknown) {
      return "unknown key '" + j["key"].get<std::string>() + "'";
    }
    return {};
  };
  key.begin = [](Engine& e, const nlohmann::json& j) {
    e.input().SetScriptedKey(KeyFromName(j["key"].get<std::string>()), true);
  };
  key.end = [](Engine& e, const nlohmann::json& j) {
    e.input().SetScriptedKey(KeyFromName(j["key"].get<std::string>()), false);
  };
  script.RegisterAction("key", std::move(key));

  InputScript::Action quit;
  quit.begin = [](Engine& e, const nlohmann::json&) { e.Quit(); };
  script.RegisterAction("quit", std::move(quit));
}

}  // namespace engine
