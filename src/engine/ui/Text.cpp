/*
 * Turns a string into textured glyph rectangles, redoing the layout when one of its inputs has
 * changed. Populate asks Layout for the quads; Layout picks the font and an atlas baked for the
 * canvas scale, compares the inputs with those of the kept result and calls LayoutText on a
 * difference. Setters therefore need not mark anything as stale.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/UiMeshBuilder.h"
#include "engine/ui/UiModule.h"

namespace engine {

void Text::SetText(std::string value) {
  if (value == text_) return;
  text_ = std::move(value);
  Engine& e = engine();
  // The enabled check spares building the object path when nothing is being traced.
  if (e.trace().enabled())
    e.trace().Write("text", {{"path", gameObject().path()}, {"value", text_}});
}

Font* Text::ResolveFont() {
  if (font) return font.get();
  return engine().Singleton<UiModule>().defaultFont();
}

const TextLayout* Text::Layout(const glm::vec4& rect, float pixelsPerUnit) {
  Font* f = ResolveFont();
  // Rounded to whole pixels: fontSize 14 at scale 1.5 asks for a 21 pixel atlas.
  const int pixelSize = static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelsPerUnit));
  std::shared_ptr<const FontAtlas> atlas = f ? f->Atlas(pixelSize) : nullptr;
  if (!atlas) {
    // The flag is never reset, so a component reports a missing font once, even if its font
    // changes later.
    if (!reportedFont_) {
      reportedFont_ = true;
      engine().log().Error(gameObject().path() +
                           ": text not drawn: " + (f ? f->error() : std::string("no font")));
    }
    return nullptr;
  }
  TextLayoutSettings s;
  s.fontSize = static_cast<float>(fontSize);
  s.alignment = alignment;
  s.lineSpacing = lineSpacing;
  s.wrap = wrap;
  // Changes to public fields, and to text_ through Reflect, are noticed here by comparison. A
  // different atlas also forces a new layout, because the quads' uv values belong to the atlas
  // they were made from.
  const bool same = laid_ && laidAtlas_ == atlas && laidRect_ == rect && laidText_ == text_ &&
                    laidSettings_.fontSize == s.fontSize &&
                    laidSettings_.alignment == s.alignment &&
                    laidSettings_.lineSpacing == s.lineSpacing && laidSettings_.wrap == s.wrap;
  if (!same) {
    LayoutText(*atlas, text_, rect, s, layout_);
    laidText_ = text_;
    laidAtlas_ = std::move(atlas);
    laidRect_ = rect;
    laidSettings_ = s;
    laid_ = true;
  }
  return &layout_;
}

void Text::Populate(UiMeshBuilder& out, const glm::vec4& rect, const GraphicContext& ctx) {
  // Returning before Layout means an empty text without a font logs no error.
  if (text_.empty()) return;
  const TextLayout* l = Layout(rect, ctx.pixelsPerUnit);
  if (!l || l->quads.empty()) return;
  // Layout has just set or confirmed laidAtlas_, so this texture matches the quads' uv values.
  out.SetTexture(laidAtlas_->texture.get());
  const glm::vec4 col = drawColor();
  for (const GlyphQuad& q : l->quads) out.AddRect(q.rect, q.uv, col);
}

void Text::Reflect(Reflector& r) {
  ReflectGraphic(r);
  r.Field("text", text_);
  r.Field("font", font);
  r.Field("fontSize", fontSize);
  r.Field("alignment", alignment);
  r.Field("lineSpacing", lineSpacing);
  r.Field("wrap", wrap);
}

}  // namespace engine
