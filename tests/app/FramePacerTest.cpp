#include <chrono>

#include <gtest/gtest.h>

#include "app/FramePacer.h"

namespace {

using app::FramePacer;
using std::chrono::milliseconds;

// The pacer sleeps only where the swap alone would run faster than the cap; at the default (60)
// on a 60 Hz display, or one whose rate is unknown, the loop runs as it always has; headless
// runs never sleep.
TEST(FramePacerTest, SleepsOnlyWhereTheDisplayWouldRunFasterThanTheCap) {
  struct Case {
    int cap, refresh;
    bool headless;
    double interval;
  };
  for (const Case& c :
       {Case{60, 60, false, 0.0}, Case{60, 59, false, 0.0}, Case{60, 0, false, 0.0},
        Case{60, 144, false, 1.0 / 60}, Case{30, 60, false, 1.0 / 30}, Case{30, 0, false, 1.0 / 30},
        Case{30, 30, false, 0.0}, Case{0, 144, false, 0.0}, Case{30, 60, true, 0.0},
        Case{60, 144, true, 0.0}}) {
    SCOPED_TRACE(testing::Message() << c.cap << " fps cap at " << c.refresh << " Hz"
                                    << (c.headless ? ", headless" : ""));
    EXPECT_DOUBLE_EQ(FramePacer::Interval(c.cap, c.refresh, c.headless), c.interval);
  }
}

// Frames on time keep a steady beat from the first one (a short frame sleeps longer), a frame
// more than an interval late starts a new beat rather than making the next ones hurry, and no
// interval means no sleep at all.
TEST(FramePacerTest, HoldsASteadyBeatAndNeverHurriesAfterALateFrame) {
  FramePacer pacer;
  const FramePacer::Clock::time_point t0{milliseconds(1000)};
  const double interval = 0.1;
  EXPECT_EQ(pacer.NextStart(t0, interval), t0 + milliseconds(100));
  EXPECT_EQ(pacer.NextStart(t0 + milliseconds(103), interval), t0 + milliseconds(200));
  EXPECT_EQ(pacer.NextStart(t0 + milliseconds(200), interval), t0 + milliseconds(300));
  // Half a second late: the next frame is one interval after this one.
  EXPECT_EQ(pacer.NextStart(t0 + milliseconds(800), interval), t0 + milliseconds(900));
  EXPECT_EQ(pacer.NextStart(t0 + milliseconds(900), 0.0), t0 + milliseconds(900));
  // A cap set again starts its beat afresh.
  EXPECT_EQ(pacer.NextStart(t0 + milliseconds(950), interval), t0 + milliseconds(1050));
}

}  // namespace
