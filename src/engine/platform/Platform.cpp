#include "engine/platform/Platform.h"

#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/services/Log.h"

namespace engine {

namespace {

// The few GL entry points the platform needs itself; the renderer loads its own through SDL.
using GlClearColor = void (*)(float, float, float, float);
using GlClear = void (*)(unsigned);
using GlViewport = void (*)(int, int, int, int);
using GlGetString = const unsigned char* (*)(unsigned);
constexpr unsigned kGlColorBufferBit = 0x00004000;
constexpr unsigned kGlDepthBufferBit = 0x00000100;
constexpr unsigned kGlVendor = 0x1F00;
constexpr unsigned kGlRenderer = 0x1F01;
constexpr unsigned kGlVersion = 0x1F02;

Key KeyFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  }
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
  }
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  }
  switch (sc) {
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_AC_BACK: return Key::Escape;  // the phone's back button
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    default: return Key::Unknown;
  }
}

class SdlUrlOpener final : public UrlOpener {
 public:
  bool Open(std::string_view url) override {
    const std::string text(url);
    return SDL_OpenURL(text.c_str()) == 0;
  }
};

class HeadlessPlatform final : public Platform {
 public:
  bool PumpEvents(Input&) override { return true; }
  void Present() override {}
  bool windowed() const override { return false; }
  int width() const override { return 1280; }
  int height() const override { return 720; }
  bool hasFocus() const override { return true; }
  void KeepScreenAwake(bool) override {}
  std::unique_ptr<UrlOpener> MakeUrlOpener() override { return std::make_unique<NullUrlOpener>(); }
  std::string contextDescription() const override { return {}; }
};

class SdlPlatform final : public Platform {
 public:
  ~SdlPlatform() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }

  bool Open(const WindowOptions& o, Log& log, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
      *error = std::string("cannot start the video system: ") + SDL_GetError();
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        o.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, o.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               o.width, o.height, flags);
    if (!window_) {
      *error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      *error = std::string("cannot create an ") + (o.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
               " context: " + SDL_GetError();
      return false;
    }
    fullscreen_ = o.fullscreen;
    gles_ = o.gles;
    SDL_GL_SetSwapInterval(1);
    clearColor_ = reinterpret_cast<GlClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    clear_ = reinterpret_cast<GlClear>(SDL_GL_GetProcAddress("glClear"));
    viewport_ = reinterpret_cast<GlViewport>(SDL_GL_GetProcAddress("glViewport"));
    auto getString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!clearColor_ || !clear_ || !viewport_ || !getString) {
      *error = "the GL driver lacks basic entry points";
      return false;
    }
    const auto str = [&](unsigned what) {
      const unsigned char* s = getString(what);
      return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    description_ = str(kGlVersion) + " (" + str(kGlRenderer) + ", " + str(kGlVendor) + ")";
    log.Info("window " + std::to_string(o.width) + "x" + std::to_string(o.height) + ", GL " + description_);
    hasFocus_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return true;
  }

  bool PumpEvents(Input& input) override {
    SDL_Event ev;
    bool keepRunning = true;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT:
          keepRunning = false;
          break;
        case SDL_KEYDOWN:
          if (ev.key.repeat) break;
          if (ev.key.keysym.scancode == SDL_SCANCODE_F11) ToggleFullscreen();
          input.SetDeviceKey(KeyFromScancode(ev.key.keysym.scancode), true);
          break;
        case SDL_KEYUP:
          input.SetDeviceKey(KeyFromScancode(ev.key.keysym.scancode), false);
          break;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            hasFocus_ = false;
            input.ReleaseDeviceKeys();
          } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            hasFocus_ = true;
          }
          break;
        default:
          break;
      }
    }
    return keepRunning;
  }

  void Present() override {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    viewport_(0, 0, w, h);
    // The night sky behind everything until the renderer draws a scene.
    clearColor_(0.02f, 0.02f, 0.035f, 1.0f);
    clear_(kGlColorBufferBit | kGlDepthBufferBit);
    SDL_GL_SwapWindow(window_);
  }

  bool windowed() const override { return true; }
  int width() const override {
    int w = 0;
    SDL_GL_GetDrawableSize(window_, &w, nullptr);
    return w;
  }
  int height() const override {
    int h = 0;
    SDL_GL_GetDrawableSize(window_, nullptr, &h);
    return h;
  }
  bool hasFocus() const override { return hasFocus_; }
  void KeepScreenAwake(bool on) override {
    if (on) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }
  std::unique_ptr<UrlOpener> MakeUrlOpener() override { return std::make_unique<SdlUrlOpener>(); }
  std::string contextDescription() const override { return description_; }

 private:
  void ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlClearColor clearColor_ = nullptr;
  GlClear clear_ = nullptr;
  GlViewport viewport_ = nullptr;
  std::string description_;
  bool fullscreen_ = false;
  bool gles_ = false;
  bool hasFocus_ = true;
};

}  // namespace

std::unique_ptr<Platform> Platform::CreateHeadless() { return std::make_unique<HeadlessPlatform>(); }

std::unique_ptr<Platform> Platform::CreateWindowed(const WindowOptions& options, Log& log,
                                                   std::string* error) {
  auto p = std::make_unique<SdlPlatform>();
  if (!p->Open(options, log, error)) return nullptr;
  return p;
}

}  // namespace engine

namespace engine {
std::string DefaultDataDir() {
  char* path = SDL_GetPrefPath("", "greasepaint");
  if (!path) return {};
  std::string out(path);
  SDL_free(path);
  return out;
}
}  // namespace engine
