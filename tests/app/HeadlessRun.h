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
    fs::remove(trace);
    const std::string cmd = std::string(GREASEPAINT_BINARY) + " --headless --data-dir " +
                            (dir_ / "data").string() + " --trace " + trace.string() + " " + args +
                            " 2> " + err.string();
    RunResult r;
    const int status = std::system(cmd.c_str());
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
    std::ofstream(p) << text;
    return p;
  }

  fs::path dir_;
};

}  // namespace scenario
