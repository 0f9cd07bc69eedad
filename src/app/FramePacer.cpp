#include "app/FramePacer.h"

namespace app {

namespace {

/// A display this much above the cap is faster than it (59.94 Hz counts as 60).
constexpr int kRefreshSlack = 2;

}  // namespace

double FramePacer::Interval(int cap, int refreshHz, bool headless) {
  if (headless || cap <= 0) return 0.0;
  if (refreshHz > 0 && refreshHz <= cap + kRefreshSlack) return 0.0;  // the swap paces it
  if (cap >= 60 && refreshHz <= 0) return 0.0;  // unknown display: as the loop always ran
  return 1.0 / static_cast<double>(cap);
}

FramePacer::Clock::time_point FramePacer::NextStart(Clock::time_point frameStart, double interval) {
  if (interval <= 0.0) {
    due_ = {};
    return frameStart;
  }
  const auto step =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
  // On time: the next frame is due one interval after this one was; the first frame, or one
  // more than an interval late: one interval after this frame really started.
  if (due_ == Clock::time_point{} || frameStart > due_ + step) {
    due_ = frameStart + step;
  } else {
    due_ += step;
  }
  return due_;
}

}  // namespace app
