#include "sdk/ads/AdStandIns.h"

#include <algorithm>
#include <memory>

#include "engine/render/UiDrawList.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiMeshBuilder.h"
#include "engine/ui/UiModule.h"

namespace sdk::ads::detail {

namespace {

constexpr glm::vec4 kUv(0, 0, 1, 1);
constexpr glm::vec4 kInk(0.08f, 0.08f, 0.1f, 1.0f);
constexpr glm::vec4 kWhite(1.0f);

/// Draws the stand-ins' pieces into one layer, switching between the plain white texture of the
/// cards and the font atlas of each text.
class CardPainter {
 public:
  CardPainter(engine::Engine& engine, engine::UiDrawList& list, engine::UiLayer& layer)
      : font_(engine.Singleton<engine::UiModule>().defaultFont()) {
    mesh_.Begin(list, layer,
                glm::vec2(static_cast<float>(engine.screen().width),
                          static_cast<float>(engine.screen().height)));
  }

  void Fill(const glm::vec4& r, const glm::vec4& colour) {
    mesh_.SetTexture(nullptr);
    mesh_.AddRect(r, kUv, colour);
  }

  /// A filled card with a border `border` pixels wide inside its rectangle.
  void Card(const glm::vec4& r, const glm::vec4& fill, float border) {
    Fill(r, AdStandIns::kBorder);
    Fill({r.x + border, r.y + border, r.z - border, r.w - border}, fill);
  }

  /// One line of text centred in `r` (x0, y0, x1, y1), at `size` pixels, unwrapped; its words
  /// go to the list.
  void Text(const std::string& words, const glm::vec4& r, float size, const glm::vec4& colour) {
    words_.push_back(words);
    const int px = std::max(8, static_cast<int>(size));
    const std::shared_ptr<const engine::FontAtlas> atlas = font_ ? font_->Atlas(px) : nullptr;
    if (!atlas || !atlas->texture) return;
    engine::TextLayout layout;
    engine::TextLayoutSettings settings;
    settings.fontSize = static_cast<float>(px);
    settings.alignment = engine::TextAnchor::MiddleCenter;
    settings.wrap = false;
    engine::LayoutText(*atlas, words, {r.x, r.y, r.z - r.x, r.w - r.y}, settings, layout);
    mesh_.SetTexture(atlas->texture.get());
    for (const engine::GlyphQuad& q : layout.quads) mesh_.AddRect(q.rect, q.uv, colour);
  }

  /// The "Test Ad" badge in the card's top-left corner, `height` pixels high.
  void Badge(const glm::vec4& card, float height) {
    const float inset = std::max(3.0f, height * 0.25f);
    const glm::vec4 r{card.x + inset, card.w - inset - height, card.x + inset + height * 3.4f,
                      card.w - inset};
    Fill(r, AdStandIns::kBadge);
    Text("Test Ad", r, height * 0.62f, kInk);
  }

  std::vector<std::string> TakeWords() { return std::move(words_); }

 private:
  engine::UiMeshBuilder mesh_;
  engine::Font* font_;
  std::vector<std::string> words_;
};

const char* FormatTitle(const std::string& format) {
  if (format == "interstitial") return "Interstitial";
  if (format == "rewarded") return "Rewarded video";
  if (format == "rewarded_interstitial") return "Rewarded interstitial";
  if (format == "app_open") return "App open";
  return "Full screen";
}

void DrawBanner(CardPainter& paint, const glm::vec4& r) {
  const float h = r.w - r.y;
  const float w = r.z - r.x;
  paint.Card(r, AdStandIns::kBannerFill, 2.0f);
  if (h <= 80.0f) {
    // A strip: the badge on the left, the line in the middle.
    const float badge = h * 0.56f;
    paint.Badge(r, badge);
    paint.Text("This is a test banner", {r.x + badge * 4.0f, r.y, r.z, r.w}, h * 0.42f, kWhite);
    return;
  }
  // A box (the 300x250 rectangle): the badge, then the words in the middle.
  paint.Badge(r, std::min(28.0f, h * 0.12f));
  const float cy = (r.y + r.w) * 0.5f;
  paint.Text("Test Ad", {r.x, cy, r.z, cy + h * 0.25f}, std::min(w, h) * 0.16f, kWhite);
  paint.Text("300 x 250", {r.x, cy - h * 0.2f, r.z, cy}, std::min(w, h) * 0.09f, kWhite);
}

void DrawFullScreen(CardPainter& paint, const std::string& format, float width, float height) {
  paint.Fill({0.0f, 0.0f, width, height}, {0.05f, 0.05f, 0.07f, 1.0f});
  const float mx = width * 0.12f;
  const float my = height * 0.12f;
  const glm::vec4 card{mx, my, width - mx, height - my};
  const float unit = std::min(width, height);
  paint.Card(card, AdStandIns::kFullScreenFill, std::max(3.0f, unit * 0.006f));
  paint.Badge(card, unit * 0.05f);
  const float cy = height * 0.5f;
  paint.Text("Test Ad", {card.x, cy, card.z, cy + unit * 0.16f}, unit * 0.1f, kWhite);
  paint.Text(FormatTitle(format), {card.x, cy - unit * 0.1f, card.z, cy}, unit * 0.045f, kWhite);
}

}  // namespace

std::vector<std::string> AdStandIns::Draw(engine::Engine& engine) const {
  if (banners.empty() && fullScreenFormat.empty()) return {};
  engine::UiDrawList& list = engine.Singleton<engine::UiDrawList>();
  list.layers.emplace_back();
  engine::UiLayer& layer = list.layers.back();
  layer.sortingOrder = 1 << 20;  // over every canvas
  CardPainter paint(engine, list, layer);
  for (const glm::vec4& r : banners) DrawBanner(paint, r);
  if (!fullScreenFormat.empty()) {
    DrawFullScreen(paint, fullScreenFormat, static_cast<float>(engine.screen().width),
                   static_cast<float>(engine.screen().height));
  }
  return paint.TakeWords();
}

}  // namespace sdk::ads::detail
