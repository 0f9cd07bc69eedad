// Player comfort in the real game, headless: how far a swipe turns, Escape and the pause panel,
// the focus leaving the window.
#include <cmath>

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
    std::string text = R"({"at": 1.1, "do": "drag", "from": [0, 500], "to": [1280, 500], "for": 0.5})";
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
