// Player comfort in the real game, headless: how far a swipe turns, Escape and the pause panel,
// the focus leaving the window.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HeadlessRun.h"

namespace {

using scenario::HeadlessRun;
using scenario::RunResult;

/// Degrees the view turned to the right over the run's `view` events, summed step by step
/// (each step taken the short way round), so turns of more than half a turn add up.
double TurnedRight(const RunResult& r) {
  const auto views = r.Events("view");
  double sum = 0.0;
  for (size_t i = 1; i < views.size(); ++i) {
    double d = views[i]["yaw"].get<double>() - views[i - 1]["yaw"].get<double>();
    d = std::remainder(d, 360.0);
    sum += d;
  }
  return sum;
}

// A new player swipes once across the whole screen at the stored default sensitivity: the view
// turns far enough to find level 1's window (some 100° from the start view) in one or two
// swipes. Each case is the sensitivity given on the command line (0: the fresh store's).
TEST_F(HeadlessRun, AFullWidthSwipeTurnsFarAtTheDefaultSensitivityAndLessThanTwoTurnsAtTheTop) {
  struct Case {
    const char* pref;
    double least, most;
  };
  for (const Case& c : {Case{"", 90.0, 200.0}, Case{"--pref Senstivity=2.0 ", 400.0, 600.0}}) {
    SCOPED_TRACE(c.pref);
    // The drag lasts 0.5 s; the view is read before, every 50 ms during, and after it.
    std::string text =
        R"({"at": 1.1, "do": "drag", "from": [0, 500], "to": [1280, 500], "for": 0.5})";
    for (int i = 0; i <= 16; ++i) {
      text += "\n{\"at\": " + std::to_string(1.0 + 0.05 * i) + R"(, "do": "view"})";
    }
    const auto script = Write("swipe.jsonl", text + "\n");
    const RunResult r = Start(std::string("--pref Level=1 --pref levelConditions=1 ") + c.pref +
                              "--scene 2_Gameplay --seconds 2.2 --input " + script.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.Events("view").size(), 17u) << r.err;
    const double turned = TurnedRight(r);
    EXPECT_GE(turned, c.least);
    EXPECT_LE(turned, c.most);
  }
}

}  // namespace

namespace {

constexpr const char* kPausePanel = "UI/GameplayCanvas/Popups/PausePanel";

/// The game time of the run's view events (probes of the clock), in order.
std::vector<double> ViewTimes(const RunResult& r) {
  std::vector<double> t;
  for (const auto& j : r.Events("view")) t.push_back(j["t"].get<double>());
  return t;
}

size_t CountAnalytics(const RunResult& r, const std::string& id) {
  size_t n = 0;
  for (const auto& j : r.Events("analytics")) n += j.value("id", std::string()) == id;
  return n;
}

// In play, Escape does what the pause button does (its panel, the stopped clock, its analytics
// event and advertisement), and Escape again what the resume button does. The gamepad's Start
// is the same key for the game (tests/game/gameplay).
TEST_F(HeadlessRun, EscapeOpensThePausePanelAndEscapeAgainClosesIt) {
  const auto script = Write("escape.jsonl", R"(
{"at": 1.0, "do": "key", "key": "Escape", "for": 0.1}
{"at": 1.5, "do": "view"}
{"at": 1.9, "do": "view"}
{"at": 2.0, "do": "key", "key": "Escape", "for": 0.1}
{"at": 2.3, "do": "view"}
)");
  const RunResult r = Start(
      "--pref Level=3 --pref levelConditions=3 --scene 2_Gameplay "
      "--seconds 2.5 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const double opened = r.Switched(kPausePanel, true, 0.9);
  EXPECT_NEAR(opened, 1.0, 0.05);
  EXPECT_EQ(r.First("timescale", "value", 0, 0.9), opened);
  EXPECT_EQ(CountAnalytics(r, "GamePlay:Pause:1"), 1u);
  EXPECT_GE(r.First("ads", "call", "ShowInterstitial", opened), 0.0);
  const double closed = r.Switched(kPausePanel, false, opened);
  EXPECT_NEAR(closed, 2.0, 0.05);
  EXPECT_EQ(r.First("timescale", "value", 1, opened), closed);
  const auto t = ViewTimes(r);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], t[1]) << "the clock stands while paused";
  EXPECT_GT(t[2], t[1]);
}

// The window losing focus: sound stops at once; in play with a pause button the pause panel
// opens (without the button's analytics event or advertisement) and stays after focus comes
// back, until the player resumes; where no pause panel can show (level 1's start has no pause
// button) the clock stops and runs again when focus returns.
TEST_F(HeadlessRun, LosingFocusPausesAndMutesAndOnlyTheResumeButtonGoesOnWhereItShows) {
  const auto script = Write("focus.jsonl", R"(
{"at": 1.0, "do": "focus", "value": false}
{"at": 1.5, "do": "view"}
{"at": 1.9, "do": "view"}
{"at": 2.0, "do": "focus", "value": true}
{"at": 2.5, "do": "view"}
{"at": 3.0, "do": "click", "target": "BtnResume"}
{"at": 3.5, "do": "view"}
)");
  const RunResult r = Start(
      "--pref Level=3 --pref levelConditions=3 --scene 2_Gameplay "
      "--seconds 3.7 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NEAR(r.Expect("mute", "value", true), 1.0, 0.05);
  EXPECT_NEAR(r.Switched(kPausePanel, true, 0.9), 1.0, 0.05);
  EXPECT_NEAR(r.Expect("mute", "value", false), 2.0, 0.05);
  EXPECT_EQ(CountAnalytics(r, "GamePlay:Pause:1"), 0u);
  EXPECT_LT(r.First("ads", "call", "ShowInterstitial", 0.9), 0.0);
  // The click's press and release take 0.1 s.
  EXPECT_NEAR(r.First("timescale", "value", 1, 1.0), 3.1, 0.05) << "only the resume runs time";
  const auto t = ViewTimes(r);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0], t[1]);
  EXPECT_EQ(t[1], t[2]) << "focus back, the game still waits on the pause panel";
  EXPECT_GT(t[3], t[2]);
}

TEST_F(HeadlessRun, LosingFocusWhereNoPausePanelCanShowStopsTheClockUntilFocusReturns) {
  const auto script = Write("focus1.jsonl", R"(
{"at": 1.0, "do": "focus", "value": false}
{"at": 1.5, "do": "view"}
{"at": 1.9, "do": "view"}
{"at": 2.0, "do": "focus", "value": true}
{"at": 2.5, "do": "view"}
)");
  const RunResult r = Start(
      "--pref Level=1 --pref levelConditions=1 --scene 2_Gameplay "
      "--seconds 2.7 --input " +
      script.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_LT(r.Switched(kPausePanel, true), 0.0);
  EXPECT_NEAR(r.First("timescale", "value", 0, 0.9), 1.0, 0.05);
  EXPECT_NEAR(r.First("timescale", "value", 1, 1.0), 2.0, 0.05);
  EXPECT_NEAR(r.Expect("mute", "value", true), 1.0, 0.05);
  const auto t = ViewTimes(r);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], t[1]);
  EXPECT_GT(t[2], t[1]);
}

}  // namespace
