/*
 * Checks the haptics service by replacing its rumble callback with a recorder and stepping an
 * engine frame by frame. A Play call writes a "haptic" trace event and starts the pattern, and
 * later pulses arrive through the same callback as frames pass. The recorded strengths, durations
 * and real-time stamps are then compared with the pattern table. The callback has to be set before
 * Play, since the first pulse comes during that call.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/device/Haptics.h"
#include "engine/runtime/Engine.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

namespace {

using engine::HapticType;

struct Buzz {
  double realTime;
  float low;
  float high;
  int ms;
};

TEST(Haptics, EachTypeTracesOnceAndPlaysItsPatternOnRealTime) {
  struct Case {
    HapticType type;
    const char* name;
    size_t pulses;
  };
  const Case cases[] = {
      {HapticType::LightImpact, "LightImpact", 1}, {HapticType::MediumImpact, "MediumImpact", 1},
      {HapticType::Success, "Success", 2},         {HapticType::Warning, "Warning", 2},
      {HapticType::Failure, "Failure", 1},
  };
  for (const Case& c : cases) {
    auto e = test::MakeEngine();
    // Stepping first makes start non-zero, so offsets counted from engine startup instead of from
    // the request would miss the window checked below.
    test::StepFrames(*e, 3);
    std::vector<Buzz> buzzes;
    engine::Haptics& h = engine::Haptics::Of(*e);
    h.rumble = [&](float low, float high, int ms) {
      buzzes.push_back({e->time().realtimeSinceStartup(), low, high, ms});
    };
    const double start = e->time().realtimeSinceStartup();
    h.Play(c.type);
    test::StepFrames(*e, 60);

    const auto traced = test::CapturedEvents(e->trace(), "haptic");
    ASSERT_EQ(traced.size(), 1u) << c.name;
    EXPECT_EQ(traced[0]["type"], c.name);
    const auto& pattern = engine::Haptics::Pattern(c.type);
    ASSERT_EQ(pattern.size(), c.pulses) << c.name;
    // The sizes are asserted before the loop because it indexes both lists up to c.pulses.
    ASSERT_EQ(buzzes.size(), c.pulses) << c.name;
    for (size_t i = 0; i < c.pulses; ++i) {
      EXPECT_EQ(buzzes[i].low, pattern[i].low) << c.name << " pulse " << i;
      EXPECT_EQ(buzzes[i].high, pattern[i].high) << c.name << " pulse " << i;
      EXPECT_EQ(buzzes[i].ms, pattern[i].ms) << c.name << " pulse " << i;
      EXPECT_GE(buzzes[i].realTime + 1e-9, start + pattern[i].at) << c.name << " pulse " << i;
      EXPECT_LT(buzzes[i].realTime, start + pattern[i].at + 1.0 / 60.0 + 1e-9)
          << c.name << " pulse " << i << " starts in the first frame it is due";
    }
  }
}

TEST(Haptics, TheFirstPulseStartsInsideTheRequest) {
  auto e = test::MakeEngine();
  int calls = 0;
  engine::Haptics::Of(*e).rumble = [&](float, float, int) { ++calls; };
  // No frame is stepped here, so the one call must come from Play itself, and Warning's second
  // pulse must not come with it.
  engine::Haptics::Of(*e).Play(HapticType::Warning, false);
  EXPECT_EQ(calls, 1);
}

TEST(Haptics, ANewRequestReplacesWhatIsLeftOfThePreviousPattern) {
  auto e = test::MakeEngine();
  std::vector<int> durations;
  engine::Haptics& h = engine::Haptics::Of(*e);
  h.rumble = [&](float, float, int ms) { durations.push_back(ms); };
  h.Play(HapticType::Warning);
  h.Play(HapticType::LightImpact);
  test::StepFrames(*e, 60);
  // 100 is Warning's first pulse, already played when the second request arrives; 40 is
  // LightImpact's only pulse.
  EXPECT_EQ(durations, (std::vector<int>{100, 40})) << "Warning's second pulse never comes";
}

TEST(Haptics, WithoutARumbleOnlyTheTraceIsWritten) {
  auto e = test::MakeEngine();
  engine::Haptics::Of(*e).Play(HapticType::Failure);
  test::StepFrames(*e, 30);
  EXPECT_EQ(test::CapturedEvents(e->trace(), "haptic").size(), 1u);
}

}  // namespace
