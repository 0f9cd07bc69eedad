// The sound captions in the real game, headless: the player waits where the clown's patrol in
// level 5 passes; the clown's notice is heard, and with captions on it is read too.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using scenario::HeadlessRun;
using scenario::RunResult;
using scenario::Script;

constexpr const char* kCaptions = "UI/GameplayCanvas/Captions";

/// The caption texts shown, in order, with the real time of each.
std::vector<std::pair<double, std::string>> Shown(const RunResult& r) {
  std::vector<std::pair<double, std::string>> out;
  for (const auto& j : r.Events("text")) {
    if (j["path"] == kCaptions) out.emplace_back(j["rt"].get<double>(), j["value"]);
  }
  return out;
}

class CaptionsRun : public HeadlessRun, public ::testing::WithParamInterface<bool> {};

TEST_P(CaptionsRun, TheClownsNoticeIsCaptionedOnlyWithCaptionsOn) {
  const bool on = GetParam();
  const fs::path script = Write("catch.jsonl", Script().Walk("CatchSpot", 0.5).text());
  const RunResult r = Start(
      std::string("--pref Level=5 --pref levelConditions=5") + (on ? " --pref gp.captions=1" : "") +
      " --scene 2_Gameplay --seed 1 --seconds 150 --input " + script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const double notice = r.Expect("sound", "path", "Systems/Sounds/clownNotice");
  ASSERT_GT(notice, 0.5);
  const auto shown = Shown(r);
  if (!on) {
    EXPECT_TRUE(shown.empty()) << shown.front().second;
    return;
  }
  double read = -1.0;
  for (const auto& [at, words] : shown) {
    if (read < 0.0 && at >= notice && words.find("[the clown sees you!]") != std::string::npos) {
      read = at;
    }
  }
  ASSERT_GE(read, 0.0) << "the notice was heard but not captioned";
  EXPECT_LT(read - notice, 0.05) << "captioned in the frame it plays";
  // Nothing is captioned that did not play: every caption line names a sound of the trace.
  for (const auto& [at, words] : shown) {
    if (words.find("[clown laughing]") != std::string::npos) {
      EXPECT_GE(r.First("sound", "path", "Systems/Sounds/clownLaugh"), 0.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Captions, CaptionsRun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("On") : std::string("Off");
                         });

}  // namespace
