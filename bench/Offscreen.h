#pragma once
// What the drawn benchmarks share: a hidden GL context on the software rasteriser and the
// process's CPU time (every thread's, the rasteriser's too).
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/platform/Platform.h"
#include "engine/services/Log.h"

namespace benchgame {

inline constexpr int kOffscreenWidth = 1280;
inline constexpr int kOffscreenHeight = 720;

/// A hidden 1280 × 720 GL context on the software rasteriser with two threads; null (and the
/// benchmark skipped) where there is none.
inline std::unique_ptr<engine::Platform> MakeOffscreen(benchmark::State& state) {
  setenv("LP_NUM_THREADS", "2", 1);  // before the context exists
  engine::WindowOptions o;
  o.width = kOffscreenWidth;
  o.height = kOffscreenHeight;
  engine::Log log;
  std::string error;
  auto platform = engine::Platform::CreateOffscreen(o, log, &error);
  if (!platform) state.SkipWithError(("no offscreen GL context: " + error).c_str());
  return platform;
}

/// Milliseconds of CPU the whole process has used: steadier than wall time on a loaded machine.
inline double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace benchgame
