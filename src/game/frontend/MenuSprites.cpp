/*
 * Draws the two looks of a menu switch pixel by pixel and registers them under the names the menus
 * use. Switch builds each texture from two smooth shapes, the pill and the knob, and Disc gives
 * the edges of both.
 */
#include "game/frontend/MenuSprites.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"
#include "engine/scene/Asset.h"

namespace game {

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 64;

/// Coverage of a pixel by a disc of radius `r` around `c`, smoothed over about a pixel.
float Disc(const glm::vec2& p, const glm::vec2& c, float r) {
  // For a radius of 31, a distance of 30.5 gives 1, 31 gives 0.5 and 31.5 gives 0.
  return std::clamp(r - glm::distance(p, c) + 0.5f, 0.0f, 1.0f);
}

std::shared_ptr<engine::Sprite> Switch(bool on) {
  auto tex = std::make_shared<engine::Texture>(kWidth, kHeight, glm::vec4(0));
  tex->wrap = engine::WrapMode::Clamp;
  const float r = kHeight * 0.5f;
  const glm::vec4 track =
      on ? glm::vec4(0.48f, 0.09f, 0.13f, 1) : glm::vec4(0.16f, 0.15f, 0.19f, 1);
  const glm::vec4 knob(0.95f, 0.91f, 0.86f, 1);
  // The knob's centre is at x = 96 when on and x = 32 when off.
  const glm::vec2 knobAt(on ? kWidth - r : r, r);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const glm::vec2 p(x + 0.5f, y + 0.5f);
      // The pill: a rectangle with round ends.
      const glm::vec2 nearest(std::clamp(p.x, r, kWidth - r), r);
      // The nearest point slides along the middle line from x = 32 to 96, which rounds the ends;
      // the radius of 31 leaves a pixel for the soft edge.
      const float pill = Disc(p, nearest, r - 1.0f);
      const float k = Disc(p, knobAt, r - 6.0f);
      glm::vec4 c = track * (1.0f - k) + knob * k;
      // Alpha comes from the pill alone, as the smaller knob lies wholly inside it.
      c.a = pill;
      tex->SetPixel(x, y, c);
    }
  }
  tex->Apply();
  return engine::Sprite::Create(tex, {0, 0, kWidth, kHeight});
}

}  // namespace

void RegisterMenuSprites(engine::AssetRegistry& assets) {
  assets.Add("SwitchOn", Switch(true));
  assets.Add("SwitchOff", Switch(false));
}

}  // namespace game
