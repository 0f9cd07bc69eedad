#include <gtest/gtest.h>

#include "app/FrameStats.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Frames of 20 ms with one slow frame of 60 ms: the second closes on the frame that reaches it
// and its line carries that second's rate, mean and slowest frame.
TEST(FrameStats, EachSecondWritesOneStatsLineWithItsRateMeanAndSlowestFrame) {
  auto e = test::MakeEngine();
  e->trace().SetCapture(true);
  app::FrameStats& stats = app::FrameStats::Of(*e, nullptr);
  Clock::time_point t{};
  t += milliseconds(1000);
  stats.Frame(t);  // the first frame only starts the clock
  for (int i = 0; i < 46; ++i) stats.Frame(t += milliseconds(20));
  stats.Frame(t += milliseconds(60));
  EXPECT_TRUE(test::CapturedEvents(e->trace(), "stats").empty())
      << "980 ms: the second is not over";
  stats.Frame(t += milliseconds(20));  // 46 * 20 + 60 + 20 = 1000 ms
  const auto lines = test::CapturedEvents(e->trace(), "stats");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0]["fps"].get<double>(), 48.0, 1e-6);
  EXPECT_NEAR(lines[0]["frame_ms"].get<double>(), 1000.0 / 48.0, 1e-6);
  EXPECT_NEAR(lines[0]["frame_ms_max"].get<double>(), 60.0, 1e-6);
  EXPECT_EQ(lines[0]["draws"].get<double>(), 0.0) << "no renderer: no draws";
  for (int i = 0; i < 50; ++i) stats.Frame(t += milliseconds(20));
  EXPECT_EQ(test::CapturedEvents(e->trace(), "stats").size(), 2u);
  EXPECT_NEAR(stats.last().frameMsMax, 20.0, 1e-6) << "each second starts afresh";
}

// The first second showing a scene gets one load_frames line: at start-up from the first
// frame on, after a load from the frame after the one that loaded it (500 ms here, not counted).
TEST(FrameStats, TheFirstSecondAfterEachSceneLoadWritesItsSlowestFrame) {
  auto e = test::MakeEngine();
  e->trace().SetCapture(true);
  app::FrameStats& stats = app::FrameStats::Of(*e, nullptr);
  const auto lines = [&e] { return test::CapturedEvents(e->trace(), "load_frames"); };
  Clock::time_point t{};
  stats.Frame(t += milliseconds(1000));  // end of the first frame: it began now
  stats.Frame(t += milliseconds(45));    // the first frame took 45 ms
  for (int i = 0; i < 47; ++i) stats.Frame(t += milliseconds(20));
  EXPECT_TRUE(lines().empty()) << "985 ms: the second is not over";
  stats.Frame(t += milliseconds(20));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0]["frames"].get<int>(), 49);
  EXPECT_NEAR(lines()[0]["first_ms"].get<double>(), 45.0, 1e-6);
  EXPECT_NEAR(lines()[0]["frame_ms_max"].get<double>(), 45.0, 1e-6);
  for (int i = 0; i < 60; ++i) stats.Frame(t += milliseconds(20));
  EXPECT_EQ(lines().size(), 1u) << "once per load";

  e->scenes().LoadFromText("Next", R"({"objects": []})");  // at the end of a frame
  stats.Frame(t += milliseconds(20));                      // that frame's call: the frame before it
  stats.Frame(t += milliseconds(500));                     // the loading frame
  stats.Frame(t += milliseconds(30));                      // the first frame showing the new scene
  stats.Frame(t += milliseconds(40));
  for (int i = 0; i < 46; ++i) stats.Frame(t += milliseconds(20));
  EXPECT_EQ(lines().size(), 1u) << "990 ms after the loading frame";
  stats.Frame(t += milliseconds(20));
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1]["frames"].get<int>(), 49);
  EXPECT_NEAR(lines()[1]["first_ms"].get<double>(), 30.0, 1e-6);
  EXPECT_NEAR(lines()[1]["frame_ms_max"].get<double>(), 40.0, 1e-6);
}

TEST(FrameStats, F3ShowsAndHidesTheOverlay) {
  auto e = test::MakeEngine();
  app::FrameStats& stats = app::FrameStats::Of(*e, nullptr);
  Clock::time_point t{};
  EXPECT_FALSE(stats.overlayShown());
  for (bool expected : {true, false}) {
    e->input().SetDeviceKey(engine::Key::F3, true);
    e->Step(1.0 / 60);
    stats.Frame(t += milliseconds(16));
    EXPECT_EQ(stats.overlayShown(), expected);
    e->Step(1.0 / 60);  // held: no second toggle
    stats.Frame(t += milliseconds(16));
    EXPECT_EQ(stats.overlayShown(), expected);
    e->input().SetDeviceKey(engine::Key::F3, false);
    e->Step(1.0 / 60);
    stats.Frame(t += milliseconds(16));
  }
}

TEST(FrameStats, TheOverlayTextRoundsLikeAHud) {
  EXPECT_EQ(app::FrameStats::Describe({59.6, 16.75, 21.04, 112.4, 21430.0, 35.0}),
            "60 fps  16.8 ms (max 21.0)\n112 draws  21.4k tris  35 occluded");
}

}  // namespace
