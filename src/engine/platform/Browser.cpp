#include "engine/platform/Browser.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "engine/platform/Platform.h"

namespace engine::browser {

namespace {
constexpr const char* kCanvas = "#canvas";
}  // namespace

glm::ivec2 FitCanvas() {
  double cssW = 0.0;
  double cssH = 0.0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  const glm::ivec2 now = CanvasSize();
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
  const float scale = cssW > 0.0 ? static_cast<float>(px.x / cssW) : 1.0f;
  glm::vec4 css{0.0f};
  // The page keeps the env(safe-area-inset-*) values in its probe element (see shell.html).
  css.x = static_cast<float>(
      EM_ASM_DOUBLE({ return Module.greasepaintInset ? Module.greasepaintInset('left') : 0; }));
  css.y = static_cast<float>(
      EM_ASM_DOUBLE({ return Module.greasepaintInset ? Module.greasepaintInset('bottom') : 0; }));
  css.z = static_cast<float>(
      EM_ASM_DOUBLE({ return Module.greasepaintInset ? Module.greasepaintInset('right') : 0; }));
  css.w = static_cast<float>(
      EM_ASM_DOUBLE({ return Module.greasepaintInset ? Module.greasepaintInset('top') : 0; }));
  return css * scale;
}

bool PointerLocked() {
  EmscriptenPointerlockChangeEvent status{};
  return emscripten_get_pointerlock_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isActive;
}

bool StorageAvailable() {
  return EM_ASM_INT({
           return Module.greasepaintStorage && Module.greasepaintStorage.mounted ? 1 : 0;
         }) != 0;
}

void PersistFiles(bool urgent) {
  EM_ASM(
      {
        if (Module.greasepaintStorage) Module.greasepaintStorage.persist($0 != 0);
      },
      urgent ? 1 : 0);
}

bool CanVibrate() {
  return EM_ASM_INT({
           return typeof navigator != = 'undefined' && typeof navigator.vibrate == = 'function' ? 1
                                                                                                : 0;
         }) != 0;
}

bool Vibrate(int ms) {
  return EM_ASM_INT(
             {
               try {
                 return typeof navigator.vibrate == = 'function' && navigator.vibrate($0) ? 1 : 0;
               } catch (e) {
                 return 0;
               }
             },
             std::max(ms, 0)) != 0;
}

bool TraceWanted() {
  return EM_ASM_INT({ return Module.greasepaintTrace ? 1 : 0; }) != 0;
}

void TraceLine(std::string_view line) {
  EM_ASM({ Module.greasepaintTrace(UTF8ToString($0, $1)); }, line.data(), line.size());
}

void FrameShown() {
  EM_ASM({
    if (Module.greasepaintFrameShown) Module.greasepaintFrameShown();
  });
}

void RunEnded(int code) {
  EM_ASM(
      {
        if (Module.greasepaintEnded) Module.greasepaintEnded($0);
      },
      code);
}

void ShowMessage(const char* text) {
  EM_ASM(
      {
        if (Module.greasepaintMessage) Module.greasepaintMessage(UTF8ToString($0));
      },
      text);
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

}  // namespace engine
