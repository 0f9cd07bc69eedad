#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/runtime/Services.h"

namespace engine {

class Engine;
class Log;

struct WindowOptions {
  std::string title = "Greasepaint";
  /// The desktop's name for the program (its desktop entry's, e.g. "com.example.game"): the
  /// window's class on X11 and its app id on Wayland, so that the desktop shows the window
  /// under the entry's name and icon. Empty: SDL's own (the program's file name).
  std::string appId;
  int width = 1280;
  int height = 720;
  bool gles = false;        ///< OpenGL ES 3.0 instead of OpenGL 3.3 core
  bool fullscreen = false;  ///< desktop fullscreen; F11 toggles at run time
};

/// Where a window is: its size in the desktop's window units while not fullscreen (kept through
/// fullscreen, so leaving it restores that size) and whether it is fullscreen now.
struct WindowPlacement {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
};

/// The operating system behind SDL: the window and its GL context, device events, URL opening
/// and the screen saver. Headless, nothing of SDL's video or audio is started.
class Platform {
 public:
  virtual ~Platform() = default;

  /// Headless: no window, no audio device, no display needed.
  static std::unique_ptr<Platform> CreateHeadless();
  /// A real window with a GL context; returns null with a reason in `error`, also when there is
  /// no display and SDL could start only a stand-in driver (offscreen, dummy) that shows nothing.
  static std::unique_ptr<Platform> CreateWindowed(const WindowOptions& options, Log& log,
                                                  std::string* error);
  /// A window on SDL's "dummy" video driver, without GL: no display needed, Present draws
  /// nothing, and device events queued in SDL are mapped as in a real window. For tests of the
  /// device mapping; returns null with a reason in `error`.
  static std::unique_ptr<Platform> CreateDummyWindow(const WindowOptions& options, Log& log,
                                                     std::string* error);
  /// A hidden GL context on SDL's offscreen video driver (EGL), options.width × height: no
  /// display needed, no window shows, no device events (input comes from scripts). For
  /// screenshots of headless runs and GL tests; returns null with a reason in `error`.
  static std::unique_ptr<Platform> CreateOffscreen(const WindowOptions& options, Log& log,
                                                   std::string* error);

  /// Called once between frames: applies the cursor state the last frame asked for, then feeds
  /// pending device events to the engine's input, screen, focus and haptics (the engine must
  /// outlive the platform). Returns false when the player closed the window.
  virtual bool PumpEvents(Engine& engine) = 0;
  /// Shows the frame that was drawn.
  virtual void Present() = 0;
  virtual bool windowed() const = 0;
  /// Drawable size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual bool hasFocus() const = 0;
  /// The window's placement now; nothing headless.
  virtual std::optional<WindowPlacement> placement() const { return std::nullopt; }
  /// The refresh rate of the display the window is on, Hz; 0 when unknown (and headless).
  virtual int refreshRate() const { return 0; }
  /// Keeps the screen from dimming or locking while the game runs.
  virtual void KeepScreenAwake(bool on) = 0;
  /// What opens URLs on this platform (never a shell).
  virtual std::unique_ptr<UrlOpener> MakeUrlOpener() = 0;
  /// Description of the GL context ("OpenGL 3.3 core, Mesa …"); empty headless.
  virtual std::string contextDescription() const = 0;
};

}  // namespace engine

namespace engine {
/// One info line naming the video and audio drivers SDL runs on ("none" for one not started):
/// written once a run has opened its window and its sound.
void LogSdlDrivers(Log& log);

/// Where a player's preferences live: the user's data directory ($XDG_DATA_HOME/greasepaint on
/// Linux, the app's private storage on phones). Empty when the platform cannot tell.
std::string DefaultDataDir();
/// Where what can be made again lives (navigation meshes): $XDG_CACHE_HOME/greasepaint on Linux
/// (~/.cache/greasepaint). Not made here. Empty when the platform has no such folder of its own.
std::string DefaultCacheDir();
/// Where the log lives: $XDG_STATE_HOME/greasepaint on Linux (~/.local/state/greasepaint). Not
/// made here. Empty when the platform has no such folder of its own.
std::string DefaultStateDir();
/// The folder of the running program (empty when the platform cannot tell).
std::string ExecutableDir();
}  // namespace engine
