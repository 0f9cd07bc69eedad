/*
 * Turns argv into Options in one pass from left to right, stopping at the first argument it cannot
 * accept. Each numeric or fixed-choice value is checked before it is stored, and a refusal leaves
 * one line in `error`. Repeating an option replaces its earlier value, except that preferences and
 * screenshots pile up in the order given. Conflicts between options are looked at only once the
 * whole line has been read.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace app {

namespace {

// The whole text has to be a number: "1.5s" stops early and fails, and "nan", "inf" or an
// overflowing "1e999" fail the finite test. `out` may be overwritten even on failure, so callers
// parse into a local first.
bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// from_chars takes no leading space or plus sign, and no minus for an unsigned type. A number too
// large for T is reported through `ec` and leaves `out` as it was; "12x" fails because `ptr` stops
// before the end.
template <class T>
bool ParseInteger(const std::string& s, T& out) {
  if (s.empty()) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

/// Longer runs, later pictures and more frames than this are mistakes, not tests.
constexpr double kMaxSeconds = 86'400.0;
constexpr long long kMaxFrames = 100'000'000;
/// A smaller step would take a lifetime to simulate a minute.
constexpr double kMinStep = 1e-4;

}  // namespace

// Tries the narrowest type first: "3" becomes an int, "0.5" and "1e3" floats. Whatever fits
// neither, including an empty value, stays a string.
PrefValue ParsePrefValue(const std::string& text) {
  int i = 0;
  if (ParseInteger(text, i)) return i;
  double d = 0.0;
  // Without a point or exponent the text is never read as a float, so "3000000000", too large for
  // an int, is kept as a string rather than rounded.
  if (text.find_first_of(".eE") != std::string::npos && ParseDouble(text, d)) {
    return static_cast<float>(d);
  }
  return text;
}

// The ranges and defaults quoted here are plain text; nothing ties them to the checks in
// ParseCommandLine or the defaults in Options.
const char* UsageText() {
  return "usage: greasepaint [options]\n"
         "  --headless             no window and no audio device; frames run as fast as possible\n"
         "  --dt S                 fixed frame step in seconds (headless default 1/60)\n"
         "  --frames N             stop after N frames\n"
         "  --seconds S            stop after S seconds of real time\n"
         "  --seed N               seed every random draw\n"
         "  --data-dir DIR         where preferences, logs and caches live\n"
         "  --scene NAME           start in this scene instead of 0_MainMenu\n"
         "  --pref KEY=VALUE       write a preference before the first scene (repeatable)\n"
         "  --network none|carrier|lan   the reachability the game sees\n"
         "  --ads PROFILE          simulated ad network: fill, nofill, slow, showfail, noreward\n"
         "  --trace FILE           write every observable event as JSON lines\n"
         "  --input FILE           play a timed input script\n"
         "  --autoplay             the built-in player bot plays\n"
         "  --screenshot FILE --at S   PNG of the frame shown at real time S (repeatable)\n"
         "  --gles                 OpenGL ES 3.0 instead of OpenGL 3.3 core\n"
         "  --fullscreen           start fullscreen (F11 toggles)\n"
         "  --size WxH             window (or headless screen) size in pixels, e.g. 960x720;\n"
         "                         a window opens as it was last without it\n"
         "  --safe-area L,B,R,T    safe-area insets in pixels (an emulated notch)\n"
         "  --assets DIR           the game's assets folder\n"
         "  --version              the game's version and the build's revision\n"
         "  --help                 this text\n";
}

// Fills `out` in place, so fields without an option keep what the caller put there. After a false
// return it still holds the options read before the bad one.
bool ParseCommandLine(int argc, const char* const* argv, Options& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    // Takes the next argument and moves `i` onto it, so the loop carries on behind it. The
    // argument is not inspected: in "--frames -5" the -5 arrives as the value and is turned down
    // by the range check.
    const auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = opt + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string v;
    if (opt == "--headless") {
      out.headless = true;
    } else if (opt == "--gles") {
      out.gles = true;
    } else if (opt == "--fullscreen") {
      out.fullscreen = true;
    } else if (opt == "--autoplay") {
      out.autoplay = true;
    } else if (opt == "--help" || opt == "-h") {
      out.help = true;
    } else if (opt == "--version") {
      out.version = true;
    } else if (opt == "--dt") {
      double d = 0;
      if (!value(v)) return false;
      // The parse comes first in the chain, so the range is tested only on a number that was
      // really read.
      if (!ParseDouble(v, d) || d < kMinStep || d > 1) {
        error = "--dt needs seconds per frame from 0.0001 to 1, got '" + v + "'";
        return false;
      }
      out.dt = d;
    } else if (opt == "--frames") {
      long long n = 0;
      if (!value(v)) return false;
      if (!ParseInteger(v, n) || n < 0 || n > kMaxFrames) {
        error = "--frames needs a whole number from 0 to 100000000, got '" + v + "'";
        return false;
      }
      out.frames = n;
    } else if (opt == "--seconds") {
      double d = 0;
      if (!value(v)) return false;
      if (!ParseDouble(v, d) || d < 0 || d > kMaxSeconds) {
        error = "--seconds needs a number from 0 to 86400, got '" + v + "'";
        return false;
      }
      out.seconds = d;
    } else if (opt == "--seed") {
      uint64_t n = 0;
      if (!value(v)) return false;
      // No range check is needed: the unsigned type already refuses "-1" and anything beyond 64
      // bits.
      if (!ParseInteger(v, n)) {
        error = "--seed needs a whole number >= 0, got '" + v + "'";
        return false;
      }
      out.seed = n;
    } else if (opt == "--data-dir") {
      // Written straight into the option, since any text is accepted; if the argument is missing,
      // the field keeps its old content.
      if (!value(out.dataDir)) return false;
    } else if (opt == "--assets") {
      if (!value(out.assetDir)) return false;
    } else if (opt == "--scene") {
      if (!value(out.scene)) return false;
    } else if (opt == "--pref") {
      if (!value(v)) return false;
      // Splits at the first equals sign: "a=b=c" is key "a" with value "b=c", "name=" stores an
      // empty string, and "=3" is refused for having no key.
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--pref needs KEY=VALUE, got '" + v + "'";
        return false;
      }
      out.prefs.emplace_back(v.substr(0, eq), ParsePrefValue(v.substr(eq + 1)));
    } else if (opt == "--network") {
      if (!value(v)) return false;
      if (v == "none") {
        out.network = engine::NetworkReachability::NotReachable;
      } else if (v == "carrier") {
        out.network = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
      } else if (v == "lan") {
        out.network = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
      } else {
        error = "--network is none, carrier or lan, got '" + v + "'";
        return false;
      }
    } else if (opt == "--ads") {
      if (!value(v)) return false;
      // The accepted words also stand in the message below and in UsageText; a new profile has to
      // be added in all three.
      if (v != "fill" && v != "nofill" && v != "slow" && v != "showfail" && v != "noreward") {
        error = "--ads is fill, nofill, slow, showfail or noreward, got '" + v + "'";
        return false;
      }
      out.ads = v;
    } else if (opt == "--trace") {
      if (!value(out.trace)) return false;
    } else if (opt == "--input") {
      if (!value(out.input)) return false;
    } else if (opt == "--screenshot") {
      Screenshot s;
      if (!value(s.file)) return false;
      // `i` is on the file name here, so both "--at" and its number must still follow. With
      // "greasepaint --screenshot a.png --at 2", argc is 5 and `i` is 2, which just fits.
      if (i + 2 >= argc || std::strcmp(argv[i + 1], "--at") != 0) {
        error = "--screenshot FILE is followed by --at SECONDS";
        return false;
      }
      // Lands on the seconds, leaving the loop to step past them.
      i += 2;
      if (!ParseDouble(argv[i], s.at) || s.at < 0 || s.at > kMaxSeconds) {
        error = std::string("--at needs seconds from 0 to 86400, got '") + argv[i] + "'";
        return false;
      }
      out.screenshots.push_back(std::move(s));
    } else if (opt == "--size") {
      std::string v;
      if (!value(v)) return false;
      int w = 0, h = 0;
      char x = 0, rest = 0;
      // The last %c is there to catch leftovers: "960x720" converts three items and passes,
      // "960x720p" converts four and "960" only one. The separator and sizes are compared only
      // after the count is right.
      if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 64 ||
          h < 64 || w > 8192 || h > 8192) {
        error = "--size needs WIDTHxHEIGHT from 64 to 8192 pixels, got '" + v + "'";
        return false;
      }
      out.size = std::make_pair(w, h);
    } else if (opt == "--safe-area") {
      std::string v;
      if (!value(v)) return false;
      std::array<float, 4> in{};
      char rest = 0;
      // Same trick with a fifth item: "0,0,0,30" converts four, "0,0,0,30px" five. The smallest
      // and largest inset then stand for all four in the range check.
      if (std::sscanf(v.c_str(), "%f,%f,%f,%f%c", &in[0], &in[1], &in[2], &in[3], &rest) != 4 ||
          *std::min_element(in.begin(), in.end()) < 0 ||
          *std::max_element(in.begin(), in.end()) > 1000) {
        error = "--safe-area needs LEFT,BOTTOM,RIGHT,TOP pixels from 0 to 1000, got '" + v + "'";
        return false;
      }
      out.safeArea = in;
    } else if (opt == "--at") {
      // A properly placed --at is consumed by the --screenshot branch, so only a stray one gets
      // here.
      error = "--at belongs after --screenshot FILE";
      return false;
    } else {
      // Bare words end up here too, as there are no positional arguments.
      error = "unknown option '" + opt + "' (see --help)";
      return false;
    }
  }
  // Has to wait until the loop is done, because the two options may come in either order.
  if (out.autoplay && !out.input.empty()) {
    // Two drivers would fight over one player; a bot run replays from its trace's input lines.
    error = "--autoplay plays by itself; give it or --input, not both";
    return false;
  }
  return true;
}

}  // namespace app
