/*
 * Checks the frame clock, first on its own through BeginFrame and then inside an engine that steps
 * frames. Real time takes the full frame length, while scaled time is multiplied by the time scale
 * and capped per frame. Fixed steps follow scaled time.
 */
#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/time/Time.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

TEST(Time, TimeScaleZeroStopsScaledTimeWhileRealTimeRunsOn) {
  engine::Time time;
  time.BeginFrame(kDt);
  time.SetTimeScale(0.0f);
  time.BeginFrame(kDt);
  EXPECT_EQ(time.deltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(time.unscaledDeltaTime(), static_cast<float>(kDt));
  EXPECT_DOUBLE_EQ(time.time(), kDt);
  EXPECT_DOUBLE_EQ(time.realtimeSinceStartup(), 2 * kDt);

  time.SetTimeScale(0.5f);
  time.BeginFrame(kDt);
  EXPECT_FLOAT_EQ(time.deltaTime(), static_cast<float>(kDt / 2));
  // The three frames add 1, 0 and 0.5 of kDt to scaled time.
  EXPECT_DOUBLE_EQ(time.time(), kDt * 1.5);
  EXPECT_EQ(time.frameCount(), 3u);
}

TEST(Time, AStalledFrameAdvancesScaledTimeByAtMostTheMaximumStep) {
  engine::Time time;
  time.BeginFrame(2.0);
  EXPECT_FLOAT_EQ(time.deltaTime(), time.maximumDeltaTime());
  EXPECT_DOUBLE_EQ(time.realtimeSinceStartup(), 2.0);
}

TEST(Time, TimeScaleTraceLineIsWrittenOnlyWhenTheScaleChanges) {
  auto e = test::MakeEngine();
  e->trace().ClearCaptured();
  // The scale starts at 1, so only the second and fourth values change it.
  for (float scale : {1.0f, 0.0f, 0.0f, 1.0f, 1.0f}) e->time().SetTimeScale(scale);
  const auto lines = test::CapturedEvents(e->trace(), "timescale");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["value"], 0.0);
  EXPECT_EQ(lines[1]["value"], 1.0);
}

TEST(Time, FixedStepsRunAsOftenAsScaledTimeAllows) {
  const struct {
    float scale;
    int frames;
    // The counts fit 1/60 s frames and a 0.02 s step: one frame (0.0167 s) is too short for a
    // step, two (0.033 s) allow one.
    int steps;
  } cases[] = {{1.0f, 60, 50}, {0.5f, 60, 25}, {0.0f, 60, 0}, {1.0f, 1, 0}, {1.0f, 2, 1}};
  for (const auto& c : cases) {
    auto e = test::MakeEngine();
    int steps = 0;
    e->AddSystem(engine::FramePhase::FixedStep, [&steps] { ++steps; });
    e->time().SetTimeScale(c.scale);
    test::StepFrames(*e, c.frames);
    EXPECT_EQ(steps, c.steps) << "scale " << c.scale << ", " << c.frames << " frames";
    EXPECT_LE(e->time().fixedTime(), e->time().time() + 1e-9);
  }
}

}  // namespace
