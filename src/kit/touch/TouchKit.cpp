/*
 * Makes the touch components known by name and draws the kit's sprites pixel by pixel, with no
 * image files. RoundSprite turns a function of distance into a texture's alpha, and Disc is the
 * edge function those shapes are built from.
 */
#include "kit/touch/TouchKit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/render/Texture.h"
#include "engine/scene/Asset.h"
#include "engine/scene/ComponentRegistry.h"
#include "kit/touch/TouchButton.h"
#include "kit/touch/TouchJoystick.h"
#include "kit/touch/TouchLookArea.h"

namespace kit::touch {

namespace {

constexpr int kSpriteSize = 128;

/// A white sprite whose alpha is `alpha(r)` at distance r from the centre (1 = the edge).
std::shared_ptr<engine::Sprite> RoundSprite(const std::function<float(float)>& alpha) {
  auto tex = std::make_shared<engine::Texture>(kSpriteSize, kSpriteSize, glm::vec4(1, 1, 1, 0));
  tex->wrap = engine::WrapMode::Clamp;
  const float half = kSpriteSize * 0.5f;
  for (int y = 0; y < kSpriteSize; ++y) {
    for (int x = 0; x < kSpriteSize; ++x) {
      // Half a pixel is added to measure from pixel centres, which keeps the shape symmetrical.
      // Corner pixels reach about 1.4, so alpha functions must accept distances above 1.
      const float r = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
      tex->SetPixel(x, y, {1, 1, 1, std::clamp(alpha(r), 0.0f, 1.0f)});
    }
  }
  tex->Apply();
  return engine::Sprite::Create(tex, {0, 0, kSpriteSize, kSpriteSize});
}

/// 1 inside radius `edge`, fading to 0 over about one pixel.
float Disc(float r, float edge) {
  // The result is 0.5 at the edge and 1 half a pixel further in. It is not limited to 0..1 here;
  // RoundSprite clamps the final alpha.
  return (edge - r) * kSpriteSize * 0.5f + 0.5f;
}

}  // namespace

void RegisterTouchKitComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Register<TouchButton>("TouchButton");
  r.Register<TouchJoystick>("TouchJoystick");
  r.Register<TouchLookArea>("TouchLookArea");
}

void RegisterTouchKitSprites(engine::AssetRegistry& assets) {
  // The edge at 0.98 leaves the outermost pixels, from about 0.992 outwards, fully clear.
  assets.Add("TouchCircle", RoundSprite([](float r) { return Disc(r, 0.98f); }));
  assets.Add("TouchRing", RoundSprite([](float r) {
               const float ring = std::min(Disc(r, 0.98f), 1.0f - Disc(r, 0.86f));
               return std::max(std::clamp(ring, 0.0f, 1.0f), 0.3f * Disc(r, 0.87f));
             }));
}

}  // namespace kit::touch
