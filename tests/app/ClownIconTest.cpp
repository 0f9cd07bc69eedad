// The desktop's icon: the same shapes as an SVG and drawn at every PNG size.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ClownIcon.h"

namespace {

using app::icon::Point;

// One probe of the drawing: the colour wanted at a point given in canvas units, so the same row
// serves each size drawn.
struct Expected {
  const char* what;
  Point at;  // on the 256 × 256 canvas
  uint8_t r, g, b, a;
};

TEST(ClownIcon, EverySizeShowsTheWhiteFaceDarkSocketsRedNoseAndGrinOnTheTitlesRed) {
  const std::vector<Expected> points = {
      {"background", {128, 24}, 0xc8, 0x20, 0x2c, 255},
      {"face", {128, 60}, 0xf6, 0xf1, 0xe7, 255},
      {"eye socket", {82, 104}, 0x1a, 0x12, 0x16, 255},
      {"nose", {130, 146}, 0xe0, 0x22, 0x2e, 255},
      {"lip", {128, 179}, 0xc8, 0x20, 0x2c, 255},
      {"mouth", {128, 191}, 0x1a, 0x12, 0x16, 255},
      {"outside the rounded corner", {3, 3}, 0, 0, 0, 0},
  };
  for (const int size : {64, 128}) {
    const std::vector<uint8_t> px = app::icon::Draw(app::icon::ClownFace(), size);
    ASSERT_EQ(px.size(), static_cast<size_t>(size) * size * 4);
    for (const Expected& e : points) {
      // Scales the canvas point to the drawn size and cuts off the fraction: at size 64 the eye
      // socket's (82, 104) becomes 20.5 and 26, so pixel (20, 26), whose bytes start at (26 * 64 +
      // 20) * 4 = 6736.
      const auto x = static_cast<size_t>(e.at.x * static_cast<float>(size) / 256.0f);
      const auto y = static_cast<size_t>(e.at.y * static_cast<float>(size) / 256.0f);
      const uint8_t* p = &px[(y * static_cast<size_t>(size) + x) * 4];
      EXPECT_EQ(p[3], e.a) << e.what << " at " << size;
      // A fully transparent pixel shows no colour, so its red, green and blue are left unchecked.
      if (e.a == 0) continue;
      // The tolerance of 12 is for the three channel differences added together, not for each one.
      EXPECT_LE(std::abs(p[0] - e.r) + std::abs(p[1] - e.g) + std::abs(p[2] - e.b), 12)
          << e.what << " at " << size << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    }
  }
}

TEST(ClownIcon, TheSvgHoldsEveryShapeInItsColour) {
  const auto& shapes = app::icon::ClownFace();
  const std::string svg = app::icon::Svg(shapes);
  size_t fills = 0;
  for (size_t at = svg.find("fill=\""); at != std::string::npos; at = svg.find("fill=\"", at + 1)) {
    ++fills;
  }
  EXPECT_EQ(fills, shapes.size());
  // Searching from one past the start of `<svg` skips that tag's own bracket, so the next `<`
  // found opens the first element inside it.
  EXPECT_EQ(svg.find("<rect"), svg.find('<', svg.find("<svg") + 1)) << "the red square comes first";
  EXPECT_NE(svg.find("fill=\"#c8202c\""), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
}

}  // namespace
