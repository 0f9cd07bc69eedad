#pragma once

#include <string_view>

#include <glm/glm.hpp>

// The page around the game when it runs in a browser (the browser build only; see
// docs/browser.md). The page's own script (src/app/web/) mounts the storage before the game
// starts and owns the canvas; these calls are the game's side of that contract.

namespace engine::browser {

/// The canvas never renders at more than this many pixels per CSS pixel: a phone at 3× would
/// shade more than twice the pixels of 2× for a picture few can tell apart.
constexpr double kMaxPixelRatio = 2.0;

/// Where the page mounted its IndexedDB folder: preferences, logs and the navigation cache.
constexpr const char* kDataDir = "/data";

/// Sizes the canvas's drawing buffer to its size on the page × the device pixel ratio (capped at
/// kMaxPixelRatio). Returns the drawing buffer's size in pixels.
glm::ivec2 FitCanvas();
/// The canvas's drawing buffer in pixels, as FitCanvas left it.
glm::ivec2 CanvasSize();
/// The page's safe-area insets (env(safe-area-inset-*)) in drawing-buffer pixels, in the order
/// of Screen::safeAreaInsets: left, bottom, right, top.
glm::vec4 SafeAreaInsets();

/// Whether the browser holds the pointer locked to the canvas now.
bool PointerLocked();

/// Whether the page could mount IndexedDB storage (false in a private window that refuses it).
bool StorageAvailable();
/// Asks the page to copy the data folder to IndexedDB. `urgent` starts at once (a preference
/// was written: it counts as saved only once it is there); otherwise at the page's next quiet
/// moment (logs, caches). Writes that arrive during a copy are taken by one more copy after it.
void PersistFiles(bool urgent);

/// Vibrates for `ms` milliseconds where the browser has the Vibration API; false where not.
bool Vibrate(int ms);
/// Whether the browser has the Vibration API.
bool CanVibrate();

/// Whether the page asked for the trace (`?trace=1`); its lines then go to TraceLine.
bool TraceWanted();
/// Hands one trace line to the page, which keeps them for its tests (greasepaint.trace()).
void TraceLine(std::string_view line);
/// Tells the page that a frame has been shown (the first one ends its loading screen).
void FrameShown();
/// Tells the page that the run has ended with this exit code (0: the player quit).
void RunEnded(int code);

/// Puts a message on the page over the canvas (a fault the player must know about); the game
/// goes on where it can.
void ShowMessage(const char* text);

}  // namespace engine::browser
