/*
 * Builds the quads and triangles that draw a sprite, or plain colour, over a rectangle. Populate
 * works out the sprite's texture coordinates and then branches on the image type: nine-slice
 * cells, a part cut along one axis, a radial fan from AddRadial, or a single quad. Positions and
 * texture coordinates are cut by the same fractions, so a partial fill crops the sprite instead of
 * squashing it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

/// A point of the rectangle mapped to the sprite's texture coordinates.
struct UvMap {
  glm::vec2 rectMin, rectSize, uvMin, uvSize;
  glm::vec2 operator()(const glm::vec2& p) const {
    const glm::vec2 f((p.x - rectMin.x) / rectSize.x, (p.y - rectMin.y) / rectSize.y);
    return uvMin + f * uvSize;
  }
};

// Draws a pie slice as triangles from the centre to the rectangle's edge, split at the corners it
// passes so that the outline stays rectangular. On a square with origin 0, clockwise, amount 0.25,
// the sweep runs from -90 to -180 degrees and passes one corner at 45 degrees along it, giving two
// triangles that fill the lower left quarter. The caller handles amounts 0 and 1 itself.
void AddRadial(UiMeshBuilder& out, const glm::vec4& r, const UvMap& uv, const glm::vec4& color,
               int origin, float amount, bool clockwise) {
  const glm::vec2 c(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
  const glm::vec2 half(r.z * 0.5f, r.w * 0.5f);
  if (half.x <= 0.0f || half.y <= 0.0f) return;
  // Indexed by origin: bottom, right, top, left.
  static constexpr float kStart[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};
  const float start = kStart[std::clamp(origin, 0, 3)];
  const float sweep = amount * 2.0f * kPi * (clockwise ? -1.0f : 1.0f);
  const auto boundary = [&](float a) {
    const float cs = std::cos(a), sn = std::sin(a);
    // A ray leaves through whichever side it reaches first. One nearly parallel to a pair of sides
    // gets a huge distance there, so the other pair decides and nothing is divided by zero.
    const float tx = std::abs(cs) > 1e-6f ? half.x / std::abs(cs) : 1e30f;
    const float ty = std::abs(sn) > 1e-6f ? half.y / std::abs(sn) : 1e30f;
    const float t = std::min(tx, ty);
    return c + glm::vec2(cs, sn) * t;
  };
  // Angles along the sweep: start, every corner strictly inside, end.
  float angles[7];
  int n = 0;
  angles[n++] = 0.0f;
  float corners[4] = {std::atan2(half.y, half.x), std::atan2(half.y, -half.x),
                      std::atan2(-half.y, -half.x), std::atan2(-half.y, half.x)};
  float offsets[4];
  int m = 0;
  for (float k : corners) {
    // Distance from the start in the direction of the sweep, wrapped into 0..2 pi, so both
    // directions share the code below.
    float d = (k - start) * (clockwise ? -1.0f : 1.0f);
    d = std::fmod(d, 2.0f * kPi);
    if (d < 0.0f) d += 2.0f * kPi;
    // A corner at either end of the sweep is dropped, since it would add a triangle with no area.
    if (d > 1e-5f && d < std::abs(sweep) - 1e-5f) offsets[m++] = d;
  }
  for (int i = 1; i < m; ++i) {  // at most four: insertion sort
    for (int j = i; j > 0 && offsets[j - 1] > offsets[j]; --j)
      std::swap(offsets[j - 1], offsets[j]);
  }
  for (int i = 0; i < m; ++i) angles[n++] = offsets[i];
  angles[n++] = std::abs(sweep);
  const float dir = clockwise ? -1.0f : 1.0f;
  for (int i = 0; i + 1 < n; ++i) {
    const glm::vec2 p[3] = {c, boundary(start + dir * angles[i]),
                            boundary(start + dir * angles[i + 1])};
    const glm::vec2 t[3] = {uv(p[0]), uv(p[1]), uv(p[2])};
    // Keep a counter-clockwise winding for renderers that cull.
    if (clockwise) {
      const glm::vec2 pr[3] = {p[0], p[2], p[1]};
      const glm::vec2 tr[3] = {t[0], t[2], t[1]};
      out.AddTriangle(pr, tr, color);
    } else {
      out.AddTriangle(p, t, color);
    }
  }
}

}  // namespace

void Image::Populate(UiMeshBuilder& out, const glm::vec4& rect, const GraphicContext& ctx) {
  const Sprite* s = sprite.get();
  const Texture* tex = s ? s->texture.get() : nullptr;
  out.SetTexture(tex);
  glm::vec4 suv(0, 0, 1, 1);  // u0, v0, u1, v1 of the sprite
  // A sprite rect without size means the whole texture. Otherwise x 64 and width 128 in a texture
  // 256 wide give u 0.25 to 0.75.
  if (tex && s->rect.z > 0.0f && s->rect.w > 0.0f) {
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    suv = {s->rect.x / tw, s->rect.y / th, (s->rect.x + s->rect.z) / tw,
           (s->rect.y + s->rect.w) / th};
  }
  const glm::vec4 col = drawColor();
  const glm::vec4 r(rect.x, rect.y, rect.x + rect.z, rect.y + rect.w);  // x0, y0, x1, y1
  if (rect.z <= 0.0f || rect.w <= 0.0f) return;

  if (type == ImageType::Sliced && tex && s->border != glm::vec4(0.0f)) {
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    // At 100 pixels per unit a border pixel is one canvas unit; at 50 it is two. The floor avoids
    // dividing by zero.
    const float unitsPerPixel = Canvas::kReferencePixelsPerUnit / std::max(s->pixelsPerUnit, 1e-3f);
    glm::vec4 b = s->border * unitsPerPixel;  // left, bottom, right, top in canvas units
    // Borders that don't fit shrink in proportion: 30 + 30 in a width of 40 scales by 2/3 to 20 +
    // 20.
    const float sx = b.x + b.z > rect.z ? rect.z / (b.x + b.z) : 1.0f;
    const float sy = b.y + b.w > rect.w ? rect.w / (b.y + b.w) : 1.0f;
    b.x *= sx;
    b.z *= sx;
    b.y *= sy;
    b.w *= sy;
    const float xs[4] = {r.x, r.x + b.x, r.z - b.z, r.z};
    const float ys[4] = {r.y, r.y + b.y, r.w - b.w, r.w};
    // The texture is cut at the unshrunk border, so a shrunk border squeezes its art and does not
    // crop it.
    const float us[4] = {suv.x, suv.x + s->border.x / tw, suv.z - s->border.z / tw, suv.z};
    const float vs[4] = {suv.y, suv.y + s->border.y / th, suv.w - s->border.w / th, suv.w};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        // Skips cells without area, such as a missing border or a centre that the borders have
        // used up.
        if (xs[i + 1] - xs[i] <= 0.0f || ys[j + 1] - ys[j] <= 0.0f) continue;
        out.AddRect({xs[i], ys[j], xs[i + 1], ys[j + 1]}, {us[i], vs[j], us[i + 1], vs[j + 1]},
                    col);
      }
    }
    return;
  }

  if (type == ImageType::Filled) {
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (amount <= 0.0f) return;
    if (fillMethod == FillMethod::Radial360) {
      if (amount >= 1.0f) {
        out.AddRect(r, suv, col);
        return;
      }
      const UvMap map{{r.x, r.y}, {rect.z, rect.w}, {suv.x, suv.y}, {suv.z - suv.x, suv.w - suv.y}};
      AddRadial(out, rect, map, col, fillOrigin, amount, fillClockwise);
      return;
    }
    glm::vec4 q = r, t = suv;
    if (fillMethod == FillMethod::Horizontal) {
      // Origin 1 keeps the far edge and moves the near one: a width of 200 from x 0 at amount 0.25
      // starts at 150, three quarters into the sprite. Other values act as 0.
      if (fillOrigin == 1) {
        q.x = r.z - rect.z * amount;
        t.x = suv.z - (suv.z - suv.x) * amount;
      } else {
        q.z = r.x + rect.z * amount;
        t.z = suv.x + (suv.z - suv.x) * amount;
      }
    } else {
      if (fillOrigin == 1) {
        q.y = r.w - rect.w * amount;
        t.y = suv.w - (suv.w - suv.y) * amount;
      } else {
        q.w = r.y + rect.w * amount;
        t.w = suv.y + (suv.w - suv.y) * amount;
      }
    }
    out.AddRect(q, t, col);
    return;
  }

  out.AddRect(r, suv, col);
}

void Image::Reflect(Reflector& r) {
  ReflectGraphic(r);
  r.Field("sprite", sprite);
  // Reflected as "imageType", unlike the member's name.
  r.Field("imageType", type);
  r.Field("fillMethod", fillMethod);
  r.Field("fillOrigin", fillOrigin);
  r.Field("fillAmount", fillAmount);
  r.Field("fillClockwise", fillClockwise);
}

}  // namespace engine
