#include "engine/platform/Platform.h"

#include <algorithm>
#include <vector>

#include <SDL.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include "engine/platform/GlContextAttributes.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/Browser.h"
#endif

#include "engine/device/Haptics.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/services/Log.h"

namespace engine {

namespace {

// The one GL entry point the platform needs itself (to name the context); the renderer loads its
// own through SDL.
using GlGetString = const unsigned char* (*)(unsigned);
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
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:  // the phone's back button
      return Key::Escape;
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

// Numbers the buttons 0 left, 1 right, 2 middle, which differs from SDL's order of left, middle,
// right. Other buttons give -1, and PumpEvents hands that on to the input unchanged.
int MouseButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// Names the face buttons by position, so SDL's A is South and its Y is North. On false, `out` is
// left untouched and PumpEvents drops the event.
bool GamepadButtonFromSdl(Uint8 b, GamepadButton* out) {
  switch (static_cast<SDL_GameControllerButton>(b)) {
    case SDL_CONTROLLER_BUTTON_A: *out = GamepadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_B: *out = GamepadButton::East; return true;
    case SDL_CONTROLLER_BUTTON_X: *out = GamepadButton::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: *out = GamepadButton::North; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: *out = GamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: *out = GamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_BACK: *out = GamepadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: *out = GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: *out = GamepadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: *out = GamepadButton::RightStick; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: *out = GamepadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: *out = GamepadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: *out = GamepadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: *out = GamepadButton::DpadRight; return true;
    default: return false;
  }
}

/// Sticks -1..1 with y up (SDL's y points down), triggers 0..1.
bool GamepadAxisFromSdl(Uint8 axis, Sint16 value, GamepadAxis* out, float* scaled) {
  const float v = std::max(-1.0f, static_cast<float>(value) / 32767.0f);
  switch (static_cast<SDL_GameControllerAxis>(axis)) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      *out = GamepadAxis::LeftX;
      *scaled = v;
      return true;
    case SDL_CONTROLLER_AXIS_LEFTY:
      *out = GamepadAxis::LeftY;
      *scaled = -v;
      return true;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      *out = GamepadAxis::RightX;
      *scaled = v;
      return true;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      *out = GamepadAxis::RightY;
      *scaled = -v;
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      *out = GamepadAxis::LeftTrigger;
      *scaled = std::max(0.0f, v);
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      *out = GamepadAxis::RightTrigger;
      *scaled = std::max(0.0f, v);
      return true;
    default: return false;
  }
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// ALSA's error hook as its library's interface has it: file, line, function, error number and a
// printf format. The game does not link the library; SDL does.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void DropAlsaLine(const char*, int, const char*, int, const char*, ...) {}

/// ALSA prints its own lines on stderr for every failed step of opening a device (eight of them
/// on a machine without a sound card), before SDL reports the failure that the game's one
/// warning names. Once SDL has the library loaded (Debian's SDL links it), those lines are
/// dropped. A library that is not loaded is left unloaded: the game never loads ALSA itself.
void QuietAlsa() {
  static bool done = false;
  if (done) return;
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!lib) return;
  done = true;  // the handle stays open for the run, so the hook outlives SDL's own unloading
  if (auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(lib, "snd_lib_error_set_handler"))) {
    set(&DropAlsaLine);
  }
}
#else
void QuietAlsa() {}
#endif

/// SDL's stand-in video drivers: they start without any display and show nothing.
bool IsVirtualVideoDriver(const char* name) {
  return name && (SDL_strcmp(name, "offscreen") == 0 || SDL_strcmp(name, "dummy") == 0);
}

class SdlUrlOpener final : public UrlOpener {
 public:
  // Returns true when SDL accepted the request, which does not prove that a page was shown. The
  // copy is needed because a string_view need not end in the zero byte that SDL_OpenURL reads up
  // to.
  bool Open(std::string_view url) override {
    const std::string text(url);
    return SDL_OpenURL(text.c_str()) == 0;
  }
};

// Answers from constants and makes no SDL calls. PumpEvents always returns true, so a headless
// loop has to end by some other condition than a closed window.
class HeadlessPlatform final : public Platform {
 public:
  bool PumpEvents(Engine&) override { return true; }  // the screen stays 1280 x 720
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
#ifdef __EMSCRIPTEN__
    SDL_DelEventWatch(&SdlPlatform::WatchHiding, this);
#endif
    if (pad_) {
      if (engine_) Haptics::Of(*engine_).rumble = nullptr;
      SDL_GameControllerClose(pad_);
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }

  /// `gl` false: a window without a GL context on the dummy driver, which needs no display.
  /// With `gl`, a window needs a display: SDL's stand-in drivers, which it falls back to when
  /// there is none, are refused.
  bool Open(const WindowOptions& o, Log& log, std::string* error, bool gl = true) {
    QuietAlsa();
    if (!o.appId.empty()) {  // a class the player's environment already names stays
      SDL_setenv("SDL_VIDEO_X11_WMCLASS", o.appId.c_str(), 0);
      SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", o.appId.c_str(), 0);
    }
    SDL_SetHint(SDL_HINT_APP_NAME, o.title.c_str());  // the sound server's name for the game
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
      *error = std::string("cannot start the video system: ") + SDL_GetError();
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (gl && IsVirtualVideoDriver(driver)) {
      *error = std::string("cannot open a window: no display (SDL's video started only on its '") +
               driver + "' stand-in)";
      return false;
    }
    detail::RequestGlContext(o.gles);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas (browser::FitCanvas, with its own cap on the pixel ratio); SDL
    // then speaks in CSS pixels and PixelScale maps them to the drawing buffer.
    Uint32 flags = SDL_WINDOW_RESIZABLE;
#else
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    if (gl) flags |= SDL_WINDOW_OPENGL;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               o.width, o.height, flags);
    if (!window_) {
      *error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    fullscreen_ = o.fullscreen;
    windowed_.width = o.width;
    windowed_.height = o.height;
    if (!gl) {
      hasFocus_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
      return true;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      *error = std::string("cannot create an ") + (o.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
               " context: " + SDL_GetError();
      return false;
    }
    gles_ = o.gles;
    SDL_GL_SetSwapInterval(1);
    auto getString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) {
      *error = "the GL driver lacks basic entry points";
      return false;
    }
    const auto str = [&](unsigned what) {
      const unsigned char* s = getString(what);
      return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    description_ = str(kGlVersion) + " (" + str(kGlRenderer) + ", " + str(kGlVendor) + ")";
    log.Info("window " + std::to_string(o.width) + "x" + std::to_string(o.height) + ", GL " +
             description_);
    hasFocus_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return true;
  }

  bool PumpEvents(Engine& engine) override {
    Input& input = engine.input();
    if (engine_ != &engine) Bind(engine);
#ifdef __EMSCRIPTEN__
    // The page may have been resized, rotated or moved to a screen of another density.
    if (context_ &&
        browser::FitCanvas() != glm::ivec2(engine.screen().width, engine.screen().height)) {
      SyncScreen(engine);
    }
    // The browser ends a pointer lock itself (the player's Escape): the game's cursor follows.
    const bool pointerLocked = browser::PointerLocked();
    if (pointerWasLocked_ && !pointerLocked && input.cursorLockState() == CursorLockMode::Locked) {
      input.SetCursorLockState(CursorLockMode::None);
      input.SetCursorVisible(true);
    }
    pointerWasLocked_ = pointerLocked;
#endif
    ApplyCursor(input);
    if (engine.screen().fullscreen != fullscreen_)
      SetFullscreen(engine, engine.screen().fullscreen);
    releasedSlots_.clear();
    SDL_Event ev;
    bool keepRunning = true;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT: keepRunning = false; break;
        case SDL_KEYDOWN:
          if (ev.key.repeat) break;
          if (ev.key.keysym.scancode == SDL_SCANCODE_F11) SetFullscreen(engine, !fullscreen_);
          input.SetDeviceKey(KeyFromScancode(ev.key.keysym.scancode), true);
          break;
        case SDL_KEYUP: input.SetDeviceKey(KeyFromScancode(ev.key.keysym.scancode), false); break;
        case SDL_MOUSEMOTION: {
          if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger, seen as one below
          const glm::vec2 scale = PixelScale();
          input.SetDeviceMousePosition(
              MousePoint(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
          input.AddDeviceMouseMotion({static_cast<float>(ev.motion.xrel) * scale.x,
                                      -static_cast<float>(ev.motion.yrel) * scale.y});
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (ev.button.which == SDL_TOUCH_MOUSEID) break;
          input.SetDeviceMousePosition(
              MousePoint(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
          input.SetDeviceMouseButton(MouseButtonIndex(ev.button.button),
                                     ev.type == SDL_MOUSEBUTTONDOWN);
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
          // A touch screen after all: the look goes back to dragging, as on a phone.
          input.SetPointerLockAuto(false);
          MapFinger(ev.tfinger, ev.type, input);
          break;
        case SDL_CONTROLLERDEVICEADDED:
          if (!pad_) OpenPad(engine, ev.cdevice.which);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          if (pad_ && ev.cdevice.which == padId_) {
            ClosePad(engine);
            OpenAnyPad(engine);
          }
          break;
        case SDL_CONTROLLERAXISMOTION: {
          GamepadAxis axis{};
          float value = 0.0f;
          if (pad_ && ev.caxis.which == padId_ &&
              GamepadAxisFromSdl(ev.caxis.axis, ev.caxis.value, &axis, &value)) {
            input.SetGamepadAxis(axis, value);
          }
          break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
          GamepadButton button{};
          if (pad_ && ev.cbutton.which == padId_ &&
              GamepadButtonFromSdl(ev.cbutton.button, &button)) {
            input.SetGamepadButton(button, ev.type == SDL_CONTROLLERBUTTONDOWN);
          }
          break;
        }
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            hasFocus_ = false;
            input.ReleaseDeviceKeys();  // whatever the engine knew of the focus
            ReportFocus(engine);
          } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            hasFocus_ = true;
            ReportFocus(engine);
          } else if (ev.window.event == SDL_WINDOWEVENT_HIDDEN ||
                     ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            shown_ = false;  // a hidden page (visibilitychange), a minimised window
            ReportFocus(engine);
          } else if (ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                     ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                     ev.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
            shown_ = true;
            ReportFocus(engine);
          } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            SyncScreen(engine);
            KeepWindowedSize();
          } else if (ev.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
            SyncDpi(engine);
            ReadRefreshRate();
          }
          break;
        default: break;
      }
    }
    return keepRunning;
  }

  void Present() override {
    // A window made without GL has no buffers to swap.
    if (!context_) return;
    // The renderer (FramePhase::Render) has drawn the whole frame, background included.
    SDL_GL_SwapWindow(window_);
  }

  bool windowed() const override {
    return true;
  }
  int width() const override {
    return DrawableSize().x;
  }
  int height() const override {
    return DrawableSize().y;
  }
  bool hasFocus() const override {
    return hasFocus_;
  }
  int refreshRate() const override {
    return refreshHz_;
  }
  std::optional<WindowPlacement> placement() const override {
    WindowPlacement p = windowed_;
    p.fullscreen = fullscreen_;
    return p;
  }
  void KeepScreenAwake(bool on) override {
    if (on) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }
  std::unique_ptr<UrlOpener> MakeUrlOpener() override {
    return std::make_unique<SdlUrlOpener>();
  }
  std::string contextDescription() const override {
    return description_;
  }

 private:
  /// The size a window has while not fullscreen (also maximised), for the next launch.
  void KeepWindowedSize() {
    if (fullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  }

  void ReadRefreshRate() {
    SDL_DisplayMode mode{};
    refreshHz_ = SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
  }

  /// The engine has focus while the window has input focus and is shown; a loss releases the
  /// device keys.
  void ReportFocus(Engine& engine) {
    const bool focus = hasFocus_ && shown_;
    if (focus == engine.applicationHasFocus()) return;
    if (!focus) engine.input().ReleaseDeviceKeys();
    engine.SetApplicationFocus(focus);
  }

#ifdef __EMSCRIPTEN__
  /// A hidden page gets no more frames (so no pump) until it shows again, while its sound plays
  /// on: the loss is reported as SDL raises it, from the page's own event.
  static int WatchHiding(void* self, SDL_Event* ev) {
    auto* p = static_cast<SdlPlatform*>(self);
    if (ev->type != SDL_WINDOWEVENT || !p->engine_) return 0;
    if (ev->window.event == SDL_WINDOWEVENT_HIDDEN) {
      p->shown_ = false;
      p->ReportFocus(*p->engine_);
    } else if (ev->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      p->hasFocus_ = false;
      p->ReportFocus(*p->engine_);
    }
    return 0;
  }
#endif

  /// First pump with this engine: the screen takes the window's size, density and mode.
  void Bind(Engine& engine) {
    engine_ = &engine;
#ifdef __EMSCRIPTEN__
    engine.input().SetPointerLockLook(true);  // a mouse looks with the pointer locked in a page
    SDL_AddEventWatch(&SdlPlatform::WatchHiding, this);
#else
    // A desktop without a touch screen: the mouse looks with no button held (docs/input.md).
    engine.input().SetPointerLockAuto(SDL_GetNumTouchDevices() == 0);
#endif
    engine.screen().fullscreen = fullscreen_;
    SyncScreen(engine);
    SyncDpi(engine);
    const Uint32 flags = SDL_GetWindowFlags(window_);
    shown_ = (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
    ReportFocus(engine);
    ReadRefreshRate();
    InstallRumble(engine);
  }

  // Updates both copies of the mode, because a difference between them would make the next
  // PumpEvents switch again. The screen is synced at once, so the new size does not have to wait
  // for a window event.
  void SetFullscreen(Engine& engine, bool on) {
    fullscreen_ = on;
    engine.screen().fullscreen = on;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SyncScreen(engine);
  }

  /// Cursor lock and visibility as the last frame left them.
  void ApplyCursor(const Input& input) {
    // SDL is called only when the wanted state differs from the one last sent, so an unchanged
    // cursor costs two comparisons per pump.
    const bool relative = input.cursorLockState() == CursorLockMode::Locked;
    if (relative != relative_) {
      relative_ = relative;
      SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
    }
    if (input.cursorVisible() != cursorShown_) {
      cursorShown_ = input.cursorVisible();
      SDL_ShowCursor(cursorShown_ ? SDL_ENABLE : SDL_DISABLE);
    }
  }

  glm::ivec2 DrawableSize() const {
    glm::ivec2 size{0, 0};
#ifdef __EMSCRIPTEN__
    if (context_) return browser::CanvasSize();
#endif
    if (context_) {
      SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
    } else {
      SDL_GetWindowSizeInPixels(window_, &size.x, &size.y);
    }
    return size;
  }

  void SyncScreen(Engine& engine) {
#ifdef __EMSCRIPTEN__
    if (context_) {
      browser::FitCanvas();
      engine.screen().safeAreaInsets = browser::SafeAreaInsets();
    }
#endif
    const glm::ivec2 size = DrawableSize();
    if (size.x > 0 && size.y > 0) engine.screen().Resize(size.x, size.y);
  }

  void SyncDpi(Engine& engine) {
    float dpi = 0.0f;
    // When the display does not report a density, the screen keeps the value it had.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &dpi, nullptr, nullptr) == 0 &&
        dpi > 0.0f) {
      engine.screen().dpi = dpi;
    }
  }

  /// Drawable pixels per window coordinate (2 on a HiDPI screen).
  glm::vec2 PixelScale() const {
    // A 1280-wide window with a 2560-wide drawable gives 2. If the window size is zero the scale
    // falls back to 1 instead of dividing by it.
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const glm::ivec2 d = DrawableSize();
    return {w > 0 ? static_cast<float>(d.x) / static_cast<float>(w) : 1.0f,
            h > 0 ? static_cast<float>(d.y) / static_cast<float>(h) : 1.0f};
  }

  /// SDL's window coordinates (origin top left) to screen pixels (origin bottom left).
  /// Where the mouse points: while the pointer is locked (relative mode) it shows nowhere and
  /// stays in the middle of the screen, so a click in mouse look presses what is there (the look
  /// area) and never a button wherever the hidden pointer drifted to.
  glm::vec2 MousePoint(float x, float y) const {
    if (relative_) {
      const glm::ivec2 size = DrawableSize();
      return {static_cast<float>(size.x) * 0.5f, static_cast<float>(size.y) * 0.5f};
    }
    return ToScreen(x, y);
  }

  /// SDL's window coordinates (origin top left) to screen pixels (origin bottom left).
  glm::vec2 ToScreen(float x, float y) const {
    const glm::vec2 scale = PixelScale();
    // Scales first, then flips: with a 720-high window and a 1440-high drawable, y = 100 becomes
    // 1440 - 200 = 1240.
    return {x * scale.x, static_cast<float>(DrawableSize().y) - y * scale.y};
  }

  /// Fingers get the smallest free id from 0; an id freed in this pump is reused only in a
  /// later one, so a lifted touch and a new one never share an id in the same frame.
  void MapFinger(const SDL_TouchFingerEvent& f, Uint32 type, Input& input) {
    const glm::ivec2 size = DrawableSize();
    // Finger positions arrive as fractions of the window, so they are multiplied by the drawable
    // size and need no PixelScale. At height 720, a y of 0.25 from the top becomes 0.75 * 720 =
    // 540 from the bottom.
    const glm::vec2 screen{f.x * static_cast<float>(size.x),
                           (1.0f - f.y) * static_cast<float>(size.y)};
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const FingerSlot& s) {
      return s.touch == f.touchId && s.finger == f.fingerId;
    });
    if (type == SDL_FINGERDOWN && it == fingers_.end()) {
      int slot = 0;
      // An id counts as taken if a finger holds it now or gave it up during this pump. With ids 0
      // and 1 down and 0 just lifted, a new finger gets 2; in a later pump it would get 0.
      const auto taken = [&](int id) {
        return std::any_of(fingers_.begin(), fingers_.end(),
                           [&](const FingerSlot& s) { return s.slot == id; }) ||
               std::find(releasedSlots_.begin(), releasedSlots_.end(), id) != releasedSlots_.end();
      };
      while (taken(slot)) ++slot;
      fingers_.push_back({f.touchId, f.fingerId, slot});
      input.SetFinger(slot, screen, true);
      return;
    }
    if (it == fingers_.end()) return;  // a finger that went down before the window saw it
    const int slot = it->slot;
    if (type == SDL_FINGERUP) {
      // `slot` was copied out above because erasing invalidates `it`. The lift is still reported
      // with its last position.
      fingers_.erase(it);
      releasedSlots_.push_back(slot);
      input.SetFinger(slot, screen, false);
    } else {
      input.SetFinger(slot, screen, true);
    }
  }

  void OpenPad(Engine& engine, int deviceIndex) {
    // Runs only while no pad is open, since the handle is simply overwritten. On failure pad_
    // stays null, so the next device gets its chance.
    pad_ = SDL_GameControllerOpen(deviceIndex);
    if (!pad_) {
      engine.log().Warning(std::string("cannot open the gamepad: ") + SDL_GetError());
      return;
    }
    padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
    engine.input().SetGamepadConnected(true);
    InstallRumble(engine);
  }

  void OpenAnyPad(Engine& engine) {
    // Stops at the first pad that opens. One that fails to open leaves pad_ null, and the search
    // goes on.
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) {
      if (SDL_IsGameController(i)) OpenPad(engine, i);
    }
  }

  void ClosePad(Engine& engine) {
    Haptics::Of(engine).rumble = nullptr;
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    padId_ = -1;
    engine.input().SetGamepadConnected(false);
    InstallRumble(engine);
  }

  /// A gamepad's motors where one rumbles; in a page without one, the phone's vibration.
  void InstallRumble(Engine& engine) {
#ifdef __EMSCRIPTEN__
    if (!pad_ || !SDL_GameControllerHasRumble(pad_)) {
      if (browser::CanVibrate()) {
        Haptics::Of(engine).rumble = [](float, float, int ms) { browser::Vibrate(ms); };
      }
      return;
    }
#endif
    if (!pad_ || !SDL_GameControllerHasRumble(pad_)) return;
    Haptics::Of(engine).rumble = [this](float low, float high, int ms) {
      if (!pad_) return;
      const auto strength = [](float v) {
        return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f);
      };
      SDL_GameControllerRumble(pad_, strength(low), strength(high),
                               static_cast<Uint32>(std::max(ms, 0)));
    };
  }

  // Ties a finger, identified by touch device and finger id together, to the small id that the
  // input knows it by while it is down.
  struct FingerSlot {
    SDL_TouchID touch;
    SDL_FingerID finger;
    int slot;
  };

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string description_;
  bool fullscreen_ = false;
  bool gles_ = false;
  bool hasFocus_ = true;
  int refreshHz_ = 0;
  WindowPlacement windowed_;  // the size while not fullscreen
  bool shown_ = true;         // neither hidden (a page in a background tab) nor minimised
  Engine* engine_ = nullptr;  // the engine pumped last; it outlives the platform
  bool relative_ = false;
  bool pointerWasLocked_ = false;  // the browser held the pointer at the last pump
  bool cursorShown_ = true;
  std::vector<FingerSlot> fingers_;
  std::vector<int> releasedSlots_;
  SDL_GameController* pad_ = nullptr;
  SDL_JoystickID padId_ = -1;
};

}  // namespace

std::unique_ptr<Platform> Platform::CreateHeadless() {
  return std::make_unique<HeadlessPlatform>();
}

std::unique_ptr<Platform> Platform::CreateWindowed(const WindowOptions& options, Log& log,
                                                   std::string* error) {
  auto p = std::make_unique<SdlPlatform>();
  // On failure `p` is destroyed on return, and its destructor releases whatever Open had already
  // created.
  if (!p->Open(options, log, error)) return nullptr;
  return p;
}

void LogSdlDrivers(Log& log) {
  const auto name = [](const char* driver) { return std::string(driver ? driver : "none"); };
  log.Info("SDL drivers: video " + name(SDL_GetCurrentVideoDriver()) + ", audio " +
           name(SDL_GetCurrentAudioDriver()));
}

std::unique_ptr<Platform> Platform::CreateDummyWindow(const WindowOptions& options, Log& log,
                                                      std::string* error) {
  // SDL picks its video driver when the video system starts, so the hint has to be set before
  // Open. It applies to the whole process and is not reset afterwards.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  auto p = std::make_unique<SdlPlatform>();
  if (!p->Open(options, log, error, false)) return nullptr;
  return p;
}

}  // namespace engine

namespace engine {

std::string ExecutableDir() {
  char* path = SDL_GetBasePath();
  if (!path) return {};
  std::string out(path);
  SDL_free(path);
  return out;
}

}  // namespace engine

#ifndef __EMSCRIPTEN__  // a page keeps its data where it mounted its storage (Browser.cpp)
namespace engine {

namespace {
/// $<variable>/greasepaint, or ~/<fallback>/greasepaint when the variable is unset, empty or
/// relative (the XDG base directory rules: a relative path is ignored).
std::string XdgFolder(const char* variable, const char* fallback) {
  const char* set = SDL_getenv(variable);
  if (set && set[0] == '/') return std::string(set) + "/greasepaint";
  const char* home = SDL_getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/" + fallback + "/greasepaint";
  return {};
}
}  // namespace

std::string DefaultDataDir() {
  char* path = SDL_GetPrefPath("", "greasepaint");
  if (!path) return {};
  std::string out(path);
  SDL_free(path);
  return out;
}
std::string DefaultCacheDir() {
  return XdgFolder("XDG_CACHE_HOME", ".cache");
}
std::string DefaultStateDir() {
  return XdgFolder("XDG_STATE_HOME", ".local/state");
}

}  // namespace engine
#endif
