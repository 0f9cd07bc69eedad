#pragma once

#include <filesystem>
#include <optional>

#include "app/CommandLine.h"
#include "engine/platform/Platform.h"

namespace app {

/// The window's size and fullscreen state across launches, in the application's own file in the
/// data folder (`window.json`, next to but apart from the game's preferences): written when a
/// run with a window ends, read when the next one opens its window. The command line wins:
/// `--fullscreen` starts fullscreen, `--size WxH` starts in a window of that size.
class WindowMemory {
 public:
  /// The smallest and largest size kept; a file outside these (edited by hand) is ignored.
  static constexpr int kMinWidth = 320;
  static constexpr int kMinHeight = 240;
  static constexpr int kMaxSide = 16384;

  /// `file` empty: nothing is remembered (a run without a data folder).
  explicit WindowMemory(std::filesystem::path file) : file_(std::move(file)) {}

  /// What the last run left; nothing when there is no file, or it is unreadable or out of range.
  std::optional<engine::WindowPlacement> Load() const;
  /// Writes `placement` (atomically: a new file renamed over the old); false when it cannot.
  bool Save(const engine::WindowPlacement& placement) const;

  /// The window to open: `base` with the remembered size and mode, then the command line's.
  static engine::WindowOptions Choose(engine::WindowOptions base,
                                      const std::optional<engine::WindowPlacement>& saved,
                                      const Options& options);

 private:
  std::filesystem::path file_;
};

}  // namespace app
