/*
 * Holds the icon as a list of filled shapes on a 256-unit canvas and turns any such list into SVG
 * text or RGBA pixels. Both outputs walk the list from front to back of the vector, so a later
 * shape covers an earlier one. The SVG keeps the curves exact, while drawing first flattens them
 * to polygons, then counts how many sample points of a pixel fall inside each shape and blends its
 * colour by that share. Colours stay premultiplied until the last pass divides the alpha out
 * again.
 */
#include "app/ClownIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app::icon {

namespace {

// Side of the square that shape coordinates live in. Svg writes the same 256 as literal text, so
// the two have to change together.
constexpr float kCanvas = 256.0f;
constexpr int kCurveSteps = 24;  // lines per quadratic curve when drawing a path
constexpr float kPi = 3.14159265358979f;

constexpr Rgb kTitleRed{0xc8, 0x20, 0x2c};  // the title's colour on the main menu
constexpr Rgb kGreasepaint{0xf6, 0xf1, 0xe7};
constexpr Rgb kSocket{0x1a, 0x12, 0x16};
constexpr Rgb kNose{0xe0, 0x22, 0x2e};
constexpr Rgb kShine{0xff, 0xd6, 0xd6};

Shape Ellipse(Point centre, Point radii, Rgb fill, float degrees = 0.0f) {
  return {Shape::Kind::Ellipse, fill, centre, radii, degrees, {}};
}

/// A closed shape between two quadratic curves from `a` to `b`: one bulging to `top`, one back
/// from `b` to `a` bulging to `bottom`.
Shape Crescent(Point a, Point b, Point top, Point bottom, Rgb fill) {
  return {Shape::Kind::Path, fill, {}, {}, 0.0f, {a, top, b, bottom, a}};
}

// The weights add up to 1, so t = 0 gives p0 and t = 1 gives p1. Halfway, the curve reaches only
// half of the way to its control point: from (80, 62) by (52, 108) to (102, 146) it passes (71.5,
// 106).
Point Quadratic(Point p0, Point c, Point p1, float t) {
  const float u = 1.0f - t;
  return {u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
          u * u * p0.y + 2 * u * t * c.y + t * t * p1.y};
}

// Needs at least the start point. A crescent's five points hold two curves and become 1 + 2 × 24 =
// 49 points, the last equal to the first.
std::vector<Point> Flatten(const std::vector<Point>& points) {
  std::vector<Point> out{points.front()};
  // Odd indexes are control points and the even ones around them are ends, hence the step of two.
  for (size_t i = 1; i + 1 < points.size(); i += 2) {
    for (int s = 1; s <= kCurveSteps; ++s) {
      out.push_back(
          Quadratic(points[i - 1], points[i], points[i + 1], static_cast<float>(s) / kCurveSteps));
    }
  }
  return out;
}

// Counts the edges crossed by a ray running from the point towards greater x; an odd count means
// inside.
bool InsidePolygon(const std::vector<Point>& poly, Point p) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    // One strict and one non-strict side make a corner shared by two edges count once. Level edges
    // fail the first test, which also keeps the division away from zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

/// A shape ready to be tested sample by sample.
struct Prepared {
  // Borrowed from the list given to Draw, which has to outlive this.
  const Shape* shape = nullptr;
  std::vector<Point> polygon;  // a path's outline
  float cosTurn = 1.0f;
  float sinTurn = 0.0f;
  Point low;  // a box around the shape: pixels outside it are left as they are
  Point high;

  // Needs `shape` set. For a path it reads the original points, control points included, so the
  // box may be looser than the outline but never cuts it.
  void Bound() {
    const Shape& s = *shape;
    switch (s.kind) {
      case Shape::Kind::RoundedRect:
        low = s.at;
        high = {s.at.x + s.size.x, s.at.y + s.size.y};
        break;
      case Shape::Kind::Ellipse: {
        const float r = std::max(s.size.x, s.size.y);  // whatever its turn
        low = {s.at.x - r, s.at.y - r};
        high = {s.at.x + r, s.at.y + r};
        break;
      }
      case Shape::Kind::Path:  // a quadratic curve stays within its points' box
        low = high = s.points.front();
        for (const Point& q : s.points) {
          low = {std::min(low.x, q.x), std::min(low.y, q.y)};
          high = {std::max(high.x, q.x), std::max(high.y, q.y)};
        }
        break;
    }
  }

  bool Contains(Point p) const {
    const Shape& s = *shape;
    switch (s.kind) {
      case Shape::Kind::RoundedRect: {
        // Past the straight edges' reach, within the corner's radius of its centre.
        const float dx = std::abs(p.x - (s.at.x + s.size.x / 2));
        const float dy = std::abs(p.y - (s.at.y + s.size.y / 2));
        // For the 232-wide tile with radius 44 the straight part reaches 116 - 44 = 72 from the
        // centre. A point 100 across and 110 down gives 28 and 38; 784 + 1444 exceeds 44² = 1936,
        // so it lies outside the rounded corner.
        const float qx = std::max(dx - (s.size.x / 2 - s.extra), 0.0f);
        const float qy = std::max(dy - (s.size.y / 2 - s.extra), 0.0f);
        return dx <= s.size.x / 2 && dy <= s.size.y / 2 && qx * qx + qy * qy <= s.extra * s.extra;
      }
      case Shape::Kind::Ellipse: {
        const float dx = p.x - s.at.x;
        const float dy = p.y - s.at.y;
        // Dividing by the radii maps the ellipse onto a unit circle, which leaves a plain distance
        // test.
        const float x =
            (dx * cosTurn + dy * sinTurn) / s.size.x;  // turned back by the shape's turn
        const float y = (-dx * sinTurn + dy * cosTurn) / s.size.y;
        return x * x + y * y <= 1.0f;
      }
      case Shape::Kind::Path: return InsidePolygon(polygon, p);
    }
    return false;
  }
};

// Eight bytes fit the hash, six digits and the terminator exactly; a channel is one byte and never
// needs a third digit.
std::string Hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// %g drops trailing zeros, so 12 is written as "12" and 4.5 as "4.5".
std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

}  // namespace

const std::vector<Shape>& ClownFace() {
  // Built on the first call and kept for the rest of the run, so callers may hold on to the
  // reference.
  static const std::vector<Shape> shapes = {
      {Shape::Kind::RoundedRect, kTitleRed, {12, 12}, {232, 232}, 44, {}},
      Ellipse({128, 136}, {84, 96}, kGreasepaint),
      // Sockets painted as points from the brow to the cheek, leaning out at the top.
      Crescent({80, 62}, {102, 146}, {52, 108}, {128, 96}, kSocket),
      Crescent({176, 62}, {154, 146}, {204, 108}, {128, 96}, kSocket),
      Ellipse({96, 108}, {4.5f, 5.5f}, kGreasepaint),
      Ellipse({160, 108}, {4.5f, 5.5f}, kGreasepaint),
      Ellipse({128, 140}, {18, 18}, kNose),
      Ellipse({122, 134}, {5, 5}, kShine),
      // The grin: red lips from cheek to cheek around a dark mouth.
      Crescent({52, 150}, {204, 150}, {128, 200}, {128, 262}, kTitleRed),
      Crescent({70, 164}, {186, 164}, {128, 202}, {128, 236}, kSocket),
  };
  return shapes;
}

std::string Svg(const std::vector<Shape>& shapes) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 256 256\">\n";
  for (const Shape& s : shapes) {
    // Also closes the element, so it has to be appended after every other attribute.
    const std::string fill = " fill=\"" + Hex(s.fill) + "\"/>\n";
    switch (s.kind) {
      case Shape::Kind::RoundedRect:
        out += "  <rect x=\"" + Number(s.at.x) + "\" y=\"" + Number(s.at.y) + "\" width=\"" +
               Number(s.size.x) + "\" height=\"" + Number(s.size.y) + "\" rx=\"" + Number(s.extra) +
               "\"" + fill;
        break;
      case Shape::Kind::Ellipse:
        out += "  <ellipse cx=\"" + Number(s.at.x) + "\" cy=\"" + Number(s.at.y) + "\" rx=\"" +
               Number(s.size.x) + "\" ry=\"" + Number(s.size.y) + "\"";
        // SVG would otherwise rotate about the canvas origin; naming the centre keeps the ellipse
        // in place.
        if (s.extra != 0.0f) {
          out += " transform=\"rotate(" + Number(s.extra) + " " + Number(s.at.x) + " " +
                 Number(s.at.y) + ")\"";
        }
        out += fill;
        break;
      case Shape::Kind::Path: {
        std::string d = "M" + Number(s.points[0].x) + " " + Number(s.points[0].y);
        // Same stepping over (control, end) pairs as in Flatten, so both outputs follow the same
        // curves.
        for (size_t i = 1; i + 1 < s.points.size(); i += 2) {
          d += "Q" + Number(s.points[i].x) + " " + Number(s.points[i].y) + " " +
               Number(s.points[i + 1].x) + " " + Number(s.points[i + 1].y);
        }
        out += "  <path d=\"" + d + "Z\"" + fill;
        break;
      }
    }
  }
  return out + "</svg>\n";
}

std::vector<uint8_t> Draw(const std::vector<Shape>& shapes, int size) {
  // Small icons need a denser grid: at 16 pixels one pixel spans 16 canvas units, more than the
  // 9-unit width of an eye's glint.
  const int samples = size < 64 ? 8 : 4;  // per side
  std::vector<Prepared> prepared;
  for (const Shape& s : shapes) {
    // Worked out for every kind, though `extra` is an angle only for an ellipse; Contains reads
    // the turn in that case alone.
    Prepared p{&s, {}, std::cos(s.extra * kPi / 180), std::sin(s.extra * kPi / 180)};
    if (s.kind == Shape::Kind::Path) p.polygon = Flatten(s.points);
    p.Bound();
    prepared.push_back(std::move(p));
  }
  // Premultiplied while drawing: each shape covers a share of the pixel, over what lies below.
  std::vector<float> rgba(static_cast<size_t>(size) * size * 4, 0.0f);
  // Canvas units per pixel: 8 for a 32-pixel icon.
  const float scale = kCanvas / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float* px = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      for (const Prepared& p : prepared) {
        // Skipping leaves the pixel just as a cover of 0 would, so the box only saves the
        // sampling.
        if (static_cast<float>(x + 1) * scale < p.low.x ||
            static_cast<float>(x) * scale > p.high.x ||
            static_cast<float>(y + 1) * scale < p.low.y ||
            static_cast<float>(y) * scale > p.high.y) {
          continue;
        }
        int in = 0;
        for (int sy = 0; sy < samples; ++sy) {
          for (int sx = 0; sx < samples; ++sx) {
            // The half step puts samples in the middle of their cells: with four a side, at 0.125,
            // 0.375, 0.625 and 0.875 of the pixel.
            const Point at{
                (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / samples) * scale,
                (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / samples) * scale};
            if (p.Contains(at)) ++in;
          }
        }
        // Fills are opaque, so the covered share serves as the shape's alpha.
        const float cover = static_cast<float>(in) / static_cast<float>(samples * samples);
        const Rgb c = p.shape->fill;
        px[0] = c.r / 255.0f * cover + px[0] * (1 - cover);
        px[1] = c.g / 255.0f * cover + px[1] * (1 - cover);
        px[2] = c.b / 255.0f * cover + px[2] * (1 - cover);
        px[3] = cover + px[3] * (1 - cover);
      }
    }
  }
  std::vector<uint8_t> out(rgba.size());
  for (size_t i = 0; i < rgba.size(); i += 4) {
    // Red 200 at half cover is stored as about 0.392; dividing by 0.5 brings back 200, with alpha
    // 128. An untouched pixel has alpha 0 and becomes transparent black instead of dividing by
    // zero, and the clamp absorbs rounding just above 1.
    const float a = rgba[i + 3];
    for (size_t k = 0; k < 3; ++k) {
      out[i + k] =
          static_cast<uint8_t>(std::lround(a > 0 ? std::min(rgba[i + k] / a, 1.0f) * 255 : 0));
    }
    out[i + 3] = static_cast<uint8_t>(std::lround(a * 255));
  }
  return out;
}

}  // namespace app::icon
