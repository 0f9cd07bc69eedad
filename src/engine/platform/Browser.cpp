/*
 * Joins the engine to the page around it, through Emscripten's canvas calls and the page's own
 * functions, and supplies the browser's versions of the offscreen platform and default folders.
 * FitCanvas sets the drawing buffer's size; CanvasSize reads it back, and SafeAreaInsets scales by
 * it, so the canvas should be fitted before the insets are read.
 */
#include "engine/platform/Browser.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <emscripten/html5.h>

#include "engine/platform/Platform.h"

// The page's functions (src/app/web/library.js).
extern "C" {
double greasepaint_inset(int side);
int greasepaint_storage_mounted();
void greasepaint_persist(int urgent);
int greasepaint_can_vibrate();
int greasepaint_vibrate(int ms);
int greasepaint_trace_wanted();
void greasepaint_trace_line(const char* text, int length);
void greasepaint_frame_shown();
void greasepaint_run_ended(int code);
void greasepaint_show_message(const char* text);
}

namespace engine::browser {

namespace {
constexpr const char* kCanvas = "#canvas";
}  // namespace

glm::ivec2 FitCanvas() {
  double cssW = 0.0;
  double cssH = 0.0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  // Ratios outside 1 to kMaxPixelRatio are clamped: a canvas of 400 x 300 CSS pixels at ratio 3
  // uses 2 and gets an 800 x 600 buffer.
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
  // A canvas with no size on the page still gets a 1 x 1 buffer.
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  const glm::ivec2 now = CanvasSize();
  // Setting a canvas's size clears it even when the size is the same, so an unchanged size is left
  // alone.
  if (now.x != w || now.y != h) emscripten_set_canvas_element_size(kCanvas, w, h);
  return {w, h};
}

glm::ivec2 CanvasSize() {
  int w = 0;
  int h = 0;
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  return {w, h};
}

glm::vec4 SafeAreaInsets() {
  double cssW = 0.0;
  double cssH = 0.0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const glm::ivec2 px = CanvasSize();
  // Taken from the real buffer, so it includes the cap and rounding: 800 pixels over 400 CSS
  // pixels gives 2, and an inset of 20 becomes 40. The width's scale serves all four sides; a zero
  // width falls back to 1.
  const float scale = cssW > 0.0 ? static_cast<float>(px.x / cssW) : 1.0f;
  // The page keeps the env(safe-area-inset-*) values in its probe element (see index.html).
  const glm::vec4 css{greasepaint_inset(0), greasepaint_inset(1), greasepaint_inset(2),
                      greasepaint_inset(3)};
  return css * scale;
}

bool PointerLocked() {
  EmscriptenPointerlockChangeEvent status{};
  return emscripten_get_pointerlock_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isActive;
}

bool StorageAvailable() {
  return greasepaint_storage_mounted() != 0;
}
void PersistFiles(bool urgent) {
  greasepaint_persist(urgent ? 1 : 0);
}
bool CanVibrate() {
  return greasepaint_can_vibrate() != 0;
}
bool Vibrate(int ms) {
  return greasepaint_vibrate(std::max(ms, 0)) != 0;
}
bool TraceWanted() {
  return greasepaint_trace_wanted() != 0;
}
void TraceLine(std::string_view line) {
  // A string_view need not end in a null character, so the length goes with the pointer.
  greasepaint_trace_line(line.data(), static_cast<int>(line.size()));
}
void FrameShown() {
  greasepaint_frame_shown();
}
void RunEnded(int code) {
  greasepaint_run_ended(code);
}
void ShowMessage(const char* text) {
  greasepaint_show_message(text);
}

}  // namespace engine::browser

namespace engine {

std::unique_ptr<Platform> Platform::CreateOffscreen(const WindowOptions&, Log&,
                                                    std::string* error) {
  *error = "a page has no hidden GL context: screenshots of headless runs are the desktop build's";
  return nullptr;
}

std::string DefaultDataDir() {
  return browser::StorageAvailable() ? browser::kDataDir : "";
}
// A page has one stored folder: its cache and log stay in the data folder.
std::string DefaultCacheDir() {
  return {};
}
std::string DefaultStateDir() {
  return {};
}

}  // namespace engine
