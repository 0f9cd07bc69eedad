#pragma once

#include <string>

#include "engine/scene/Asset.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

/// A string drawn in its rectangle with a TrueType font (the UI module's default font when
/// `font` is empty). Laid out by LayoutText; the layout is kept until the string, the font, its
/// size, the rectangle or the canvas scale change. Glyphs are baked at fontSize × canvas scale
/// pixels, so screen-space text stays sharp on any screen.
class Text final : public Graphic {
 public:
  Asset<Font> font;
  int fontSize = 14;  ///< canvas units per em
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1.0f;
  bool wrap = true;  ///< off: lines only break at "\n"

  const std::string& text() const { return text_; }
  /// Sets the string; when it differs, traces `text` {path, value}.
  void SetText(std::string value);

  /// The layout for `rect` (own space) at this canvas scale, computed now if needed; null when
  /// the font cannot be read (logged once).
  const TextLayout* Layout(const glm::vec4& rect, float pixelsPerUnit = 1.0f);

  void Populate(UiMeshBuilder& out, const glm::vec4& rect, const GraphicContext& ctx) override;
  void Reflect(Reflector& r) override;

 private:
  Font* ResolveFont();
  std::string text_;
  TextLayout layout_;
  // What the kept layout was made from; holding the atlas keeps its size baked.
  std::string laidText_;
  std::shared_ptr<const FontAtlas> laidAtlas_;
  glm::vec4 laidRect_{0.0f};
  TextLayoutSettings laidSettings_;
  bool laid_ = false;
  bool reportedFont_ = false;
};

}  // namespace engine
