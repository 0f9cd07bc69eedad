#pragma once
// Runs the real game binary headless, as CI and bug reporters do: the fixture of the scenario
// tests.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

namespace scenario {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string err;
  std::vector<nlohmann::json> trace;

  std::vector<nlohmann::json> Events(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (const auto& j : trace) {
      if (j["ev"] == ev) out.push_back(j);
    }
    return out;
  }
  /// The real time of the first event `ev` at or after real time `from` whose `key` is `value`;
  /// -1 when there is none.
  double First(const std::string& ev, const std::string& key, const nlohmann::json& value,
               double from = 0.0) const {
    for (const auto& j : trace) {
      if (j["ev"] == ev && j["rt"].get<double>() >= from &&
          j.value(key, nlohmann::json()) == value) {
        return j["rt"].get<double>();
      }
    }
    return -1.0;
  }
  /// First, and a test failure naming the event when there is none.
  double Expect(const std::string& ev, const std::string& key, const nlohmann::json& value,
                double from = 0.0) const {
    const double at = First(ev, key, value, from);
    if (at < 0.0)
      ADD_FAILURE() << "no " << ev << " with " << key << " = " << value << " after " << from;
    return at;
  }
  /// The real time the object at `path` was first switched to `on` at or after `from`; -1 when
  /// never.
  double Switched(const std::string& path, bool on, double from = 0.0) const {
    for (const auto& j : trace) {
      if (j["ev"] == "active" && j["path"] == path && j["value"] == on &&
          j["rt"].get<double>() >= from) {
        return j["rt"].get<double>();
      }
    }
    return -1.0;
  }
  /// True when the game stored `value` under the preference `key` during the run (not the
  /// command line's own values, written before the first frame).
  bool Stored(const std::string& key, const nlohmann::json& value) const {
    for (const auto& j : trace) {
      if (j["ev"] == "prefs" && j["key"] == key && j["value"] == value &&
          j["rt"].get<double>() > 0.0) {
        return true;
      }
    }
    return false;
  }
};

/// An input script whose lines wait for the game (README, "Input script"): each runs `after`
/// seconds after the line before it, or after the trace event it waits for. A walk makes the
/// next line wait for the walk's end (its `walked` line), so neither the walking speed nor the
/// navigation mesh moves a step of the script; the run's --seconds bounds every wait.
class Script {
 public:
  /// The next line waits for the first trace event with all of `event`'s fields
  /// ({"ev": …, field: value}) written once the line before it ran.
  Script& When(nlohmann::json event) {
    when_ = std::move(event);
    return *this;
  }
  /// A line (its fields, e.g. R"("do": "click", "target": "Hide")") `after` seconds after the
  /// line before it or, following When, after that event.
  Script& Do(double after, const std::string& fields) {
    std::string wait;
    if (!when_.is_null()) wait = "\"when\": " + when_.dump() + ", ";
    when_ = nullptr;
    text_ += "{" + wait + "\"after\": " + Number(after) + ", " + fields + "}\n";
    return *this;
  }
  /// A line at `seconds` of the run's real time, beside the waiting lines: a moment on the
  /// level's own clock (the seeded clown's patrol), which no walk moves.
  Script& At(double seconds, const std::string& fields) {
    text_ += "{\"at\": " + Number(seconds) + ", " + fields + "}\n";
    return *this;
  }
  Script& Walk(const std::string& target, double after = 0.0) {
    Do(after, R"("do": "walk", "target": ")" + target + "\"");
    return WaitForWalk(target);
  }
  /// A walk at `seconds` of the run's real time (At); the next waiting line waits for its end,
  /// listening from the moment the waiting line before it ran (which must come first).
  Script& WalkAt(double seconds, const std::string& target) {
    At(seconds, R"("do": "walk", "target": ")" + target + "\"");
    return WaitForWalk(target);
  }
  Script& Click(const std::string& target, double after = 0.0) {
    return Do(after, R"("do": "click", "target": ")" + target + "\"");
  }
  /// Aims at `target`, then holds Interact for 0.1 s from 0.3 s later.
  Script& Use(const std::string& target, double after = 0.0) {
    Do(after, R"("do": "aim", "target": ")" + target + "\"");
    return Do(0.3, R"("do": "button", "name": "Interact", "for": 0.1)");
  }
  const std::string& text() const { return text_; }

 private:
  Script& WaitForWalk(const std::string& target) {
    return When({{"ev", "walked"}, {"target", target}});
  }
  static std::string Number(double seconds) { return nlohmann::json(seconds).dump(); }

  std::string text_;
  nlohmann::json when_;
};

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("greasepaint_run_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult Start(const std::string& args) {
    const fs::path trace = dir_ / "trace.jsonl";
    const fs::path err = dir_ / "stderr.txt";
    // Otherwise a run that ends before writing a trace would report the previous run's events.
    fs::remove(trace);
    const std::string cmd = std::string(GREASEPAINT_BINARY) + " --headless --data-dir " +
                            (dir_ / "data").string() + " --trace " + trace.string() + " " + args +
                            " 2> " + err.string();
    RunResult r;
    const int status = std::system(cmd.c_str());
    // The wait status is encoded: on Linux exit code 2 arrives as 512. A signal death gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(err);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    std::ifstream t(trace);
    std::string line;
    while (std::getline(t, line)) r.trace.push_back(nlohmann::json::parse(line));
    return r;
  }

  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // run reads it.
    std::ofstream(p) << text;
    return p;
  }

  fs::path dir_;
};

}  // namespace scenario
