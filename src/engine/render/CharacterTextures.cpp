#include "engine/render/CharacterTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"
#include "engine/render/TextureHash.h"
#include "engine/scene/Asset.h"

namespace engine {

namespace {

/// Value noise that wraps every `period` cells along x (the sphere's seam stays hidden).
float Noise(float x, float y, uint32_t seed, int period) {
  const int xi = static_cast<int>(std::floor(x));
  const int yi = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const auto wrap = [period](int i) { return period > 0 ? ((i % period) + period) % period : i; };
  const float a = TextureHash(wrap(xi), yi, seed), b = TextureHash(wrap(xi + 1), yi, seed);
  const float c = TextureHash(wrap(xi), yi + 1, seed), d = TextureHash(wrap(xi + 1), yi + 1, seed);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

/// Four octaves over a 0..1 square, `cells` cells across at the first, wrapping along u.
float Fbm(float u, float v, int cells, uint32_t seed) {
  float sum = 0, amp = 0.5f;
  int n = cells;
  for (int i = 0; i < 4; ++i) {
    sum += amp * Noise(u * static_cast<float>(n), v * static_cast<float>(n),
                       seed + static_cast<uint32_t>(i), n);
    amp *= 0.5f;
    n *= 2;
  }
  return sum;
}

/// 1 inside, 0 outside, a soft edge `soft` wide around distance `d` = 1.
float Inside(float d, float soft) {
  return 1.0f - glm::smoothstep(1.0f - soft, 1.0f + soft, d);
}

template <class F>
std::shared_ptr<Texture> Make(int size, F shade) {
  auto t = std::make_shared<Texture>(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      t->SetPixel(x, y, glm::vec4(glm::clamp(shade(u, v), glm::vec3(0.0f), glm::vec3(1.0f)), 1));
    }
  }
  t->Apply();
  return t;
}

/// The grin's opening around its centre line: the signed distance in degrees from the line
/// (positive above), and the half height of the opening there (0 past the corners).
struct Grin {
  float above;
  float half;
};

Grin GrinAt(float theta, float phi) {
  const float line = -24.0f + 0.0115f * theta * theta;  // corners curl up toward the eyes
  const float t = theta / 58.0f;
  return {phi - line, std::max(0.0f, 8.5f * (1.0f - t * t))};
}

/// Teeth in the opening: pointed, every 6.5 degrees, from the upper and lower lips inward.
bool Tooth(float theta, const Grin& g) {
  if (g.half < 1.5f) return false;
  const float along = theta / 6.5f;
  const float f = along - std::floor(along);
  const float point = 1.0f - std::abs(f - 0.5f) * 2.0f;  // 1 in a tooth's middle, 0 between
  const float reach = g.half * 0.8f * point;
  const float fromTop = g.half - g.above;     // down from the upper lip
  const float fromBottom = g.half + g.above;  // up from the lower lip
  return fromTop < reach || fromBottom < reach * 0.85f;
}

glm::vec3 FacePaint(float u, float v) {
  const float theta = (u - 0.5f) * 360.0f;  // around the head, 0 on the face, + to its left
  const float phi = (v - 0.5f) * 180.0f;    // up the head, 0 at the widest
  const float grime = Fbm(u, v, 8, 41);
  glm::vec3 c = glm::mix(glm::vec3(0.93f, 0.91f, 0.85f), glm::vec3(0.62f, 0.58f, 0.48f),
                         glm::smoothstep(0.45f, 0.8f, grime));
  // Paint thinning toward the back and the crown: grey, sallow skin under it.
  const float back = glm::smoothstep(70.0f, 120.0f, std::abs(theta));
  c = glm::mix(c, glm::vec3(0.55f, 0.52f, 0.46f) * (0.8f + 0.3f * grime), back);
  // Cracks in the dried paint.
  const float crack = std::abs(Fbm(u, v, 6, 43) - 0.5f);
  c *= 0.7f + 0.3f * glm::smoothstep(0.003f, 0.012f, crack);

  const float side = theta < 0.0f ? -1.0f : 1.0f;
  const float ex = (theta - side * 23.0f) / 15.0f, ey = (phi - 13.0f) / 13.0f;
  // Sockets: a bruise around a black hollow, a streak running down from each.
  const float socket = std::sqrt(ex * ex + ey * ey);
  const float bruise = Inside(socket / 1.55f, 0.35f);
  c = glm::mix(c, glm::vec3(0.28f, 0.2f, 0.24f), bruise * 0.8f);
  const float streakX = std::abs(theta - side * (21.0f + (13.0f - phi) * 0.08f));
  const float streak = Inside(streakX / (2.2f + 1.5f * Fbm(u, v, 16, 47)), 0.3f) *
                       (phi < 13.0f && phi > -18.0f - 8.0f * Fbm(u, v, 5, 53) ? 1.0f : 0.0f);
  c = glm::mix(c, glm::vec3(0.06f, 0.04f, 0.05f), streak * 0.85f);
  c = glm::mix(c, glm::vec3(0.015f), Inside(socket, 0.18f));
  // Brows slanted down to the nose: the scowl.
  const float browX = (theta * side - 6.0f) / 36.0f;  // 0 at the inner end, 1 at the outer
  const float browLine = 26.0f + 11.0f * browX;
  if (browX > 0.0f && browX < 1.0f) {
    const float d = std::abs(phi - browLine) / (2.4f - 1.2f * browX);
    c = glm::mix(c, glm::vec3(0.05f, 0.03f, 0.03f), Inside(d, 0.3f));
  }
  // The grin: red lips round a black mouth of yellowed teeth, smeared paint around it.
  const Grin g = GrinAt(theta, phi);
  const float smear = Fbm(u, v, 10, 59);
  const float lipWidth = 3.2f + 2.0f * smear;
  const float edge = std::abs(g.above) - g.half;  // < 0 inside the opening
  const bool inCorners = std::abs(theta) < 66.0f;
  if (inCorners && edge < lipWidth + 3.0f * smear) {
    const float smeared = glm::smoothstep(lipWidth + 3.0f * smear, lipWidth, edge);
    c = glm::mix(c, glm::vec3(0.55f, 0.05f, 0.04f), smeared * 0.6f);
    if (edge < lipWidth) c = glm::vec3(0.72f, 0.06f, 0.05f) * (0.75f + 0.4f * smear);
    if (edge < lipWidth && edge > lipWidth - 0.8f) c *= 0.45f;  // the lips' dark rim
  }
  if (edge < 0.0f && std::abs(theta) < 58.0f) {
    c = glm::vec3(0.06f, 0.01f, 0.01f);
    if (Tooth(theta, g)) {
      const float stain = Fbm(u, v, 24, 61);
      c = glm::mix(glm::vec3(0.86f, 0.8f, 0.6f), glm::vec3(0.5f, 0.38f, 0.2f), stain * 0.8f);
    }
    if (edge > -0.6f) c = glm::vec3(0.25f, 0.02f, 0.02f);  // the gums' line
  }
  return c;
}

glm::vec3 Rags(float u, float v) {
  // Faded diamonds, two dull colours, under grime.
  const float a = std::fmod(u * 3.0f + v * 3.0f, 1.0f),
              b = std::fmod(u * 3.0f - v * 3.0f + 6.0f, 1.0f);
  const bool diamond = (a < 0.5f) != (b < 0.5f);
  glm::vec3 c = diamond ? glm::vec3(0.34f, 0.3f, 0.2f) : glm::vec3(0.25f, 0.08f, 0.07f);
  const float grime = Fbm(u, v, 6, 71);
  c = glm::mix(c, glm::vec3(0.12f, 0.1f, 0.07f),
               0.25f + 0.65f * glm::smoothstep(0.3f, 0.6f, grime));
  // Weave.
  const float weave =
      0.88f + 0.12f * TextureHash(static_cast<int>(u * 128.0f), static_cast<int>(v * 128.0f), 73);
  c *= weave;
  // Dried blood, splashed.
  const float blood = Fbm(u, v, 12, 79);
  c = glm::mix(c, glm::vec3(0.18f, 0.02f, 0.02f), glm::smoothstep(0.64f, 0.7f, blood));
  // Torn holes with frayed, lighter edges.
  const float tear = Fbm(u, v, 5, 83);
  if (tear > 0.6f) {
    c = glm::mix(glm::vec3(0.42f, 0.37f, 0.28f), glm::vec3(0.02f),
                 glm::smoothstep(0.61f, 0.63f, tear));
  }
  return c;
}

}  // namespace

void RegisterCharacterTextures(AssetRegistry& registry) {
  registry.Add("ClownFacePaint", Make(256, FacePaint));
  registry.Add("ClownRags", Make(128, Rags));
}

}  // namespace engine
