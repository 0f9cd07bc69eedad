// main() of the browser build: the same session as the desktop's, stepped by the browser once
// per animation frame instead of by a loop (the page must get control back after every frame).

#include <cstdio>
#include <memory>
#include <string>

#include <emscripten/emscripten.h>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/platform/Browser.h"
#include "engine/prefs/ObservedPrefStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "game/core/ComfortSettings.h"

namespace {

/// Real seconds between two copies of logs and caches to the browser's storage; preferences
/// are copied at once after every write (one at the end of a frame that wrote any).
constexpr double kPersistEvery = 10.0;

app::Session* session = nullptr;  // lives as long as the page

/// The page's animation frames paced to the player's frame cap: every second one for 30 (60 Hz
/// displays being the rule), every one otherwise. Read every frame, so a change applies at once.
void PaceToFrameCap() {
  static int swapInterval = 1;
  const int wanted = game::ComfortSettings::FrameCap() == 30 ? 2 : 1;
  if (wanted == swapInterval) return;
  swapInterval = wanted;
  emscripten_set_main_loop_timing(EM_TIMING_RAF, wanted);
}

void Frame() {
  PaceToFrameCap();
  if (session->Frame()) return;
  emscripten_cancel_main_loop();
  const int code = session->Finish();
  engine::browser::PersistFiles(true);
  if (code != 0) engine::browser::ShowMessage(session->error().c_str());
  engine::browser::RunEnded(code);
}

}  // namespace

// What the page's tests ask of the running game (greasepaint.buttonAt and .stats in index.html).
extern "C" {

/// The centre of the first active, interactable button named `name` (or with that path), in
/// drawing-buffer pixels from the canvas's top left, as "x y"; "" when no such button shows.
EMSCRIPTEN_KEEPALIVE const char* greasepaint_qa_button(const char* name) {
  static std::string out;
  out.clear();
  engine::Engine* e = session ? session->engine() : nullptr;
  if (!e) return out.c_str();
  auto& ui = e->Singleton<engine::UiModule>();
  ui.Layout();
  engine::Button* button = ui.FindButton(name);
  engine::RectTransform* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
  glm::vec2 at;
  if (rect && ui.CenterOnScreen(*rect, &at)) {
    out =
        std::to_string(at.x) + " " + std::to_string(static_cast<float>(e->screen().height) - at.y);
  }
  return out.c_str();
}

/// The game's own counters: "frame realtime drawCalls triangles width height".
EMSCRIPTEN_KEEPALIVE const char* greasepaint_qa_stats() {
  static std::string out;
  out.clear();
  engine::Engine* e = session ? session->engine() : nullptr;
  if (!e) return out.c_str();
  const engine::RenderSystem* renderer = engine::RenderSystem::Find(*e);
  const engine::RenderStats stats = renderer ? renderer->stats() : engine::RenderStats{};
  out = std::to_string(e->time().frameCount()) + " " +
        std::to_string(e->time().realtimeSinceStartup()) + " " + std::to_string(stats.drawCalls) +
        " " + std::to_string(stats.triangles) + " " + std::to_string(e->screen().width) + " " +
        std::to_string(e->screen().height);
  return out.c_str();
}

}  // extern "C"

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
  hooks.wrapPrefs =
      [](std::unique_ptr<engine::PrefStore> store) -> std::unique_ptr<engine::PrefStore> {
    return std::make_unique<engine::ObservedPrefStore>(std::move(store),
                                                       [] { engine::browser::PersistFiles(true); });
  };
  hooks.engineMade = [](engine::Engine& e) {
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
