// main() of the browser build: the same session as the desktop's, stepped by the browser once
// per animation frame instead of by a loop (the page must get control back after every frame).

#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/platform/Browser.h"
#include "engine/prefs/ObservedPrefStore.h"

namespace {

/// Real seconds between two copies of logs and caches to the browser's storage; preferences
/// are copied at once after every write.
constexpr double kPersistEvery = 10.0;

app::Session* session = nullptr;  // lives as long as the page

void Frame() {
  if (session->Frame()) return;
  emscripten_cancel_main_loop();
  const int code = session->Finish();
  engine::browser::PersistFiles(true);
  if (code != 0) engine::browser::ShowMessage(session->error().c_str());
  engine::browser::RunEnded(code);
}

}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::ParseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "greasepaint: error: %s\n", error.c_str());
    engine::browser::ShowMessage(("The page was opened with a bad option: " + error).c_str());
    return 2;
  }
  options.gles = true;  // WebGL 2 is OpenGL ES 3.0
  options.headless = false;

  app::SessionHooks hooks;
  hooks.wrapPrefs = [](std::unique_ptr<engine::PrefStore> store) -> std::unique_ptr<engine::PrefStore> {
    return std::make_unique<engine::ObservedPrefStore>(
        std::move(store), [] { engine::browser::PersistFiles(true); });
  };
  hooks.beforeFirstScene = [](engine::Engine& e, engine::Platform&) {
    if (engine::browser::TraceWanted()) {
      e.trace().SetSink([](std::string_view line) { engine::browser::TraceLine(line); });
    }
  };
  hooks.afterFrame = [lastPersist = 0.0, shown = false](engine::Engine& e) mutable {
    if (!shown) {
      shown = true;
      engine::browser::FrameShown();
    }
    const double now = e.time().realtimeSinceStartup();
    if (now - lastPersist >= kPersistEvery) {
      lastPersist = now;
      engine::browser::PersistFiles(false);
    }
  };

  session = new app::Session(options, std::move(hooks));
  if (const int code = session->Start(); code != 0) {
    engine::browser::ShowMessage(session->error().c_str());
    engine::browser::RunEnded(code);
    return code;
  }
  // 0: at the browser's own display rate (requestAnimationFrame); main returns and the page
  // calls Frame from then on.
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
