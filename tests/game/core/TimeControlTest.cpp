/*
 * Checks that TimeControl stops and runs an engine's clock and remembers why it stands. The first
 * test plays short lists of Stop and Run calls on fresh engines and compares the reason, the time
 * scale and the traced timescale lines. The second drives the gameplay screen's own dialogs and
 * endings and reads the reason after each. Both get the clock from TimeControl::Of, which has to
 * return the same object across scene loads.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/TimeControl.h"
#include "game/gameplay/GameplayFixture.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {

using game::TimeControl;
using Reason = TimeControl::Reason;

struct ClockCase {
  const char* name;
  std::vector<std::function<void(TimeControl&)>> steps;
  Reason reason;
  std::vector<float> traced;  // the `timescale` lines the steps wrote
};

TEST(TimeControl, StopsAndRunsTheEnginesClockKeepingTheFirstReasonWhileItStands) {
  const auto paused = [](TimeControl& c) { c.Stop(Reason::Paused); };
  const auto over = [](TimeControl& c) { c.Stop(Reason::LevelOver); };
  const auto hint = [](TimeControl& c) { c.Stop(Reason::HintOffer); };
  const auto run = [](TimeControl& c) { c.Run(); };
  // Only a real change writes a line: the pause after the end leaves one 0, and running twice from
  // the start leaves none.
  const ClockCase cases[] = {
      {"a pause", {paused}, Reason::Paused, {0.0f}},
      {"a pause after the end", {over, paused}, Reason::LevelOver, {0.0f}},
      {"the hint after a resume", {paused, run, hint}, Reason::HintOffer, {0.0f, 1.0f, 0.0f}},
      {"running while it runs", {run, run}, Reason::None, {}},
      {"the end, then a leave button", {over, run}, Reason::None, {0.0f, 1.0f}},
  };
  for (const ClockCase& c : cases) {
    auto e = test::MakeEngine();
    // Drops what was captured while the engine was made, so only the steps' lines are compared.
    e->trace().ClearCaptured();
    TimeControl& clock = TimeControl::Of(*e);
    for (const auto& step : c.steps) step(clock);
    EXPECT_EQ(clock.reason(), c.reason) << c.name;
    EXPECT_EQ(clock.running(), c.reason == Reason::None) << c.name;
    EXPECT_EQ(e->time().timeScale(), c.reason == Reason::None ? 1.0f : 0.0f) << c.name;
    std::vector<float> traced;
    for (const auto& line : test::CapturedEvents(e->trace(), "timescale"))
      traced.push_back(line["value"]);
    EXPECT_EQ(traced, c.traced) << c.name;
  }
}

using GameplayClock = gameplaytest::GameplayScene;

// The gameplay screen's dialogs and endings name why they stop time; every way back runs it.
TEST_F(GameplayClock, TheScreensStopsNameTheirReasonAndAReloadRunsTimeAgain) {
  Load(7);
  TimeControl& clock = TimeControl::Of(*e);
  EXPECT_EQ(clock.reason(), Reason::None);
  gps().AdConfirmationPopup();
  EXPECT_EQ(clock.reason(), Reason::HintOffer);
  gps().NoAd();
  gps().BtnPause();
  EXPECT_EQ(clock.reason(), Reason::Paused);
  // Time must run again before the level fails; otherwise the pause, as the first reason, would
  // stand in place of LevelOver.
  gps().BtnResume();
  gps().LevelFail();
  EXPECT_EQ(clock.reason(), Reason::LevelOver);
  gps().BtnPause();  // no panel after the end, and still the end that holds time
  EXPECT_EQ(clock.reason(), Reason::LevelOver);
  Load(7);  // a replay's new scene
  EXPECT_TRUE(clock.running());
  EXPECT_EQ(&TimeControl::Of(*e), &clock) << "one owner for the launch, across scene loads";
}

}  // namespace
