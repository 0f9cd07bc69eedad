/*
 * Runs the engine against a hidden SDL window with a GL context. CreateOffscreen hands out a
 * platform only once Open has succeeded; after a failure the caller gets null and the reason in
 * *error, and the destructor undoes the steps already done. The size is fixed at opening, and
 * PumpEvents carries it to the engine's screen without polling SDL.
 */
#include <SDL.h>

#include "engine/platform/GlContextAttributes.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/Engine.h"
#include "engine/services/Log.h"

namespace engine {

namespace {

/// A hidden GL context on SDL's offscreen video driver (EGL; Mesa's software rasteriser where
/// there is no GPU). No window shows and no display is needed; input comes only from scripts.
class OffscreenPlatform final : public Platform {
 public:
  // Releases in reverse order of creation: the context needs its window, and both need the video
  // system. Each step is checked because Open can stop at any of them.
  ~OffscreenPlatform() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(const WindowOptions& o, Log& log, std::string* error) {
    // SDL keeps its current driver when video is started a second time, so the hint below would
    // have no effect. A running offscreen driver can be shared; any other is refused.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      const char* current = SDL_GetCurrentVideoDriver();
      if (!current || SDL_strcmp(current, "offscreen") != 0) {
        *error = std::string("the video system already runs on '") + (current ? current : "?") +
                 "'; an offscreen context needs it stopped first";
        return false;
      }
    }
    // SDL reads this hint while starting video, so it has to come first.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = std::string("cannot start the offscreen video driver: ") + SDL_GetError();
      return false;
    }
    // SDL counts the starts of a subsystem; this flag makes the destructor give back just the one
    // made here.
    started_ = true;
    // GL attributes are global to SDL and outlast the window they were set for, so leftovers are
    // cleared first. They must all be set before the window is created.
    SDL_GL_ResetAttributes();
    detail::RequestGlContext(o.gles);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);  // read back with alpha for screenshots
    window_ = SDL_CreateWindow(o.title.c_str(), 0, 0, o.width, o.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
      *error = std::string("cannot make an offscreen surface: ") + SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      *error = std::string("cannot create an offscreen ") +
               (o.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context: " + SDL_GetError();
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    width_ = o.width;
    height_ = o.height;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    // The two values are kGlVersion and kGlRenderer in Platform.cpp. A missing entry point or a
    // null answer shows as "?" in the description and does not fail the opening.
    const unsigned char* version = getString ? getString(0x1F02) : nullptr;
    const unsigned char* renderer = getString ? getString(0x1F01) : nullptr;
    description_ = std::string(version ? reinterpret_cast<const char*>(version) : "?") + " (" +
                   (renderer ? reinterpret_cast<const char*>(renderer) : "?") + ", offscreen)";
    log.Info("offscreen " + std::to_string(width_) + "x" + std::to_string(height_) + ", GL " +
             description_);
    return true;
  }

  bool PumpEvents(Engine& engine) override {
    Screen& screen = engine.screen();
    // Puts back the fixed size if the screen differs from it, as it may on the first pump.
    if (screen.width != width_ || screen.height != height_) screen.Resize(width_, height_);
    // No quit request can come from here, so the run has to be ended elsewhere.
    return true;
  }
  void Present() override { SDL_GL_SwapWindow(window_); }
  bool windowed() const override { return false; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  bool hasFocus() const override { return true; }
  void KeepScreenAwake(bool) override {}
  std::unique_ptr<UrlOpener> MakeUrlOpener() override { return std::make_unique<NullUrlOpener>(); }
  std::string contextDescription() const override { return description_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool started_ = false;
  int width_ = 0;
  int height_ = 0;
  std::string description_;
};

}  // namespace

std::unique_ptr<Platform> Platform::CreateOffscreen(const WindowOptions& options, Log& log,
                                                    std::string* error) {
  auto p = std::make_unique<OffscreenPlatform>();
  if (!p->Open(options, log, error)) return nullptr;
  return p;
}

}  // namespace engine
