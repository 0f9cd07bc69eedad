#pragma once

#include <chrono>

namespace app {

/// Holds a window's frame loop to the player's frame cap (30, 60, or 0 for no cap). The swap
/// waits for the display's vertical blank where the driver allows (swap interval 1), which is
/// how the loop has always been paced; the pacer sleeps only where that alone would run faster
/// than the cap:
/// - 30: frames start at most 30 times a second, whatever the display;
/// - 60: the same, but only on a display known to refresh faster than 60 Hz (on a 60 Hz display,
///   or one whose rate is unknown, the loop runs exactly as without a cap);
/// - 0: never sleeps (as fast as the display's refresh, or the machine, allows).
/// Headless runs never sleep.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  /// Seconds between frame starts the pacer holds to; 0 for none.
  static double Interval(int cap, int refreshHz, bool headless);

  /// Where the frame that started at `frameStart` may be followed by the next one: the time to
  /// sleep until, or `frameStart` itself when no sleep is due (interval 0). A frame that ran late
  /// does not make the next ones hurry.
  Clock::time_point NextStart(Clock::time_point frameStart, double interval);

 private:
  Clock::time_point due_{};  // when the next frame was due; zero before the first
};

}  // namespace app
