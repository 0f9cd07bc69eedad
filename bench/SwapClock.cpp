// libgreasepaint_swap_clock.so: the time each frame was shown, measured from outside the game.
// Preloaded into a windowed run (LD_PRELOAD) with GREASEPAINT_SWAP_LOG=FILE, it stands in for
// SDL_GL_SwapWindow, calls SDL's own and then writes the steady clock's nanoseconds after it
// returned to FILE, one line a frame shown. Line i is the i-th frame the program presented, so a
// trace line of frame F (the game's frames count from 1) was written in the frame shown at line
// F - 1: bench/perf-table.py reads the frames after each level's loading screen from it.
// Without GREASEPAINT_SWAP_LOG it only passes the call on.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>

struct SDL_Window;

namespace {

using SwapFn = void (*)(SDL_Window*);

struct SwapLog {
  SwapFn real = nullptr;
  std::FILE* out = nullptr;
  bool opened = false;

  ~SwapLog() {
    if (out) std::fclose(out);
  }
};

SwapLog& Log() {
  static SwapLog log;
  return log;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
  SwapLog& log = Log();
  if (!log.real) log.real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  if (log.real) log.real(window);
  if (!log.opened) {
    log.opened = true;
    if (const char* path = std::getenv("GREASEPAINT_SWAP_LOG"); path && *path) {
      log.out = std::fopen(path, "w");
    }
  }
  if (!log.out) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(log.out, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}
