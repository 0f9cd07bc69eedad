#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Engine;
}

namespace sdk::ads::detail {

/// What the simulated network draws where a real one would show its creatives, built the way
/// networks draw their test creatives: a coloured card with a light border and a "Test Ad"
/// badge, so a stand-in reads as an advertisement and not as a rendering fault.
struct AdStandIns {
  /// Banner rectangles on screen, in screen pixels with y up (x0, y0, x1, y1).
  std::vector<glm::vec4> banners;
  /// The full-screen format on screen ("interstitial", "rewarded", …); empty: none.
  std::string fullScreenFormat;

  /// Banner fill, border and badge colours; the full-screen card's fill.
  static constexpr glm::vec4 kBannerFill{0.13f, 0.42f, 0.72f, 1.0f};
  static constexpr glm::vec4 kBorder{0.96f, 0.96f, 0.94f, 1.0f};
  static constexpr glm::vec4 kBadge{0.98f, 0.78f, 0.18f, 1.0f};
  static constexpr glm::vec4 kFullScreenFill{0.36f, 0.2f, 0.62f, 1.0f};

  /// Appends them as one layer over every canvas of the engine's UI draw list and returns the
  /// words drawn, in drawing order (the badge's "Test Ad" first on each card). Nothing to draw:
  /// no layer, no words.
  std::vector<std::string> Draw(engine::Engine& engine) const;
};

}  // namespace sdk::ads::detail
