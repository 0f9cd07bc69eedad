#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app::icon {

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

/// One filled shape of the game's icon, on a 256 × 256 canvas with y pointing down (as in SVG).
struct Shape {
  enum class Kind { RoundedRect, Ellipse, Path };
  Kind kind = Kind::Ellipse;
  Rgb fill;
  /// RoundedRect: the top-left corner and the size; Ellipse: the centre and the radii.
  Point at;
  Point size;
  /// RoundedRect: the corners' radius; Ellipse: its turn in degrees, clockwise on the screen.
  float extra = 0.0f;
  /// Path: the start, then pairs of quadratic curve points (control, end); it closes itself.
  std::vector<Point> points;
};

/// The clown's face on the title's red, back to front: white face, dark eye sockets, red nose,
/// red grin. The desktop's icon: the SVG and every PNG size are made from these shapes.
const std::vector<Shape>& ClownFace();

/// The shapes as an SVG document (256 × 256).
std::string Svg(const std::vector<Shape>& shapes);

/// The shapes drawn into `size` × `size` RGBA pixels, rows top to bottom, straight alpha,
/// edges smoothed by 16 samples a pixel (64 below 64 pixels).
std::vector<uint8_t> Draw(const std::vector<Shape>& shapes, int size);

}  // namespace app::icon
