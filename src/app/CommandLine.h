#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/runtime/Services.h"

namespace app {

/// A preference given on the command line: "3" is an integer, "0.5" a float, anything else a
/// string.
using PrefValue = std::variant<int, float, std::string>;

struct Screenshot {
  std::string file;
  double at = 0.0;
};

/// The command line of `greasepaint` (the QA interface; see the README).
struct Options {
  bool headless = false;
  std::optional<double> dt;
  std::optional<long long> frames;
  std::optional<double> seconds;
  std::optional<uint64_t> seed;
  std::string dataDir;
  std::string scene = "0_MainMenu";
  std::vector<std::pair<std::string, PrefValue>> prefs;
  std::optional<engine::NetworkReachability> network;
  std::string ads = "fill";
  std::string trace;
  std::string input;
  bool autoplay = false;
  std::vector<Screenshot> screenshots;
  bool gles = false;
  bool fullscreen = false;
  /// --size WxH: the window's (or the headless screen's) size in pixels; unset: headless 1280x720,
  /// a window as it was when the game last ended (or 1280x720).
  std::optional<std::pair<int, int>> size;
  /// --safe-area L,B,R,T: the screen's safe-area insets in pixels (an emulated notch).
  std::optional<std::array<float, 4>> safeArea;
  std::string assetDir;
  bool help = false;
  bool version = false;
};

/// Parses argv. Returns false with a one-line reason in `error` for an unknown option, a
/// missing or malformed value.
bool ParseCommandLine(int argc, const char* const* argv, Options& out, std::string& error);

/// The --help text.
const char* UsageText();

PrefValue ParsePrefValue(const std::string& text);

}  // namespace app
