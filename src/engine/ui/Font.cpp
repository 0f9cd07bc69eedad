/*
 * Reads a TrueType file once and bakes it into one atlas per pixel size, in two stages.
 * Font::Atlas loads the face, packs a rectangle for each glyph of kRanges and records slots and
 * metrics, leaving the texture blank. FontAtlas::Find later picks a slot and has Drawn rasterise
 * it on first lookup. Font and its atlases share the face through shared_ptr, so an atlas can
 * still draw after its Font is gone.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {

namespace {
struct Range {
  uint32_t first;
  int count;
};
// First code point and count: 32..126, 160..255, 0x2010..0x2027 and 0x20AC, 216 in all. The rects
// in Atlas follow this order.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2010, 24}, {0x20AC, 1}};
/// Empty pixels around every glyph in the atlas, so bilinear sampling never reaches a neighbour.
constexpr int kPadding = 1;
}  // namespace

namespace detail {
// `info` keeps a pointer into `data`, so the two live together and `data` must not be resized once
// the font is initialised.
struct FontFace {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};
}  // namespace detail

Font::Font(std::string path) : path_(std::move(path)) {}
Font::~Font() = default;

const std::string& Font::error() {
  Load();
  return error_;
}

bool Font::Load() {
  // One attempt only: a failed read is remembered, and later calls return false without touching
  // the file again.
  if (tried_) return face_ != nullptr;
  tried_ = true;
  std::ifstream in(path_, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  auto face = std::make_shared<detail::FontFace>();
  if (size >= 0) {
    face->data.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(face->data.data()), size);  // in one go: it is 0.7 MB
  }
  // Catches a short read as well as a failed open, since both leave the stream in a failed state.
  if (!in) {
    error_ = "cannot read font '" + path_ + "' (install fonts-dejavu-core or set the UI font path)";
    return false;
  }
  // stb_truetype is given no length and would read past the end of a tiny buffer, so files shorter
  // than the 12-byte font header are turned away first.
  const int offset =
      face->data.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    error_ = "'" + path_ + "' is not a TrueType font";
    return false;
  }
  face_ = std::move(face);
  return true;
}

const Glyph& FontAtlas::Find(uint32_t cp) const {
  // Code points below 256 without a slot, such as 127..159, skip the map and end at '?'. If the
  // font lacks '?' too, the result is an empty glyph with no advance.
  if (cp < 256 && hasLatin_[cp]) return Drawn(latin_[cp]);
  if (cp >= 256) {
    auto it = extra_.find(cp);
    if (it != extra_.end()) return Drawn(it->second);
  }
  return Drawn(latin_[static_cast<unsigned>('?')]);
}

const Glyph& FontAtlas::Drawn(Slot& slot) const {
  if (slot.drawn) return slot.glyph;
  // Set before the size check, so blank glyphs such as the space are not examined again.
  slot.drawn = true;
  if (slot.w <= 0 || slot.h <= 0 || !face_ || !texture) return slot.glyph;
  // As stb_truetype's packer draws it (no oversampling): the coverage at the slot, rows top
  // down, then into the texture's alpha, whose rows start at the bottom.
  std::vector<unsigned char> coverage(static_cast<size_t>(slot.w) * static_cast<size_t>(slot.h));
  stbtt_MakeGlyphBitmapSubpixel(&face_->info, coverage.data(), slot.w, slot.h, slot.w, scale_,
                                scale_, 0.0f, 0.0f, slot.index);
  const int side = texture->width();
  std::vector<uint8_t>& px = texture->mutablePixels();
  for (int row = 0; row < slot.h; ++row) {
    const unsigned char* src = coverage.data() + static_cast<size_t>(row) * slot.w;
    // Flips the rows: with side 128 and slot.y 1, the glyph's top row lands in texture row 128 - 1
    // - 1 = 126.
    uint8_t* dst = px.data() + static_cast<size_t>(side - 1 - (slot.y + row)) * side + slot.x;
    std::memcpy(dst, src, static_cast<size_t>(slot.w));
  }
  texture->Apply();
  ++drawn_;
  return slot.glyph;
}

namespace {

/// Places every glyph of the ranges in a square atlas, doubling its side until all fit (at
/// most 4096), as stbtt_PackFontRanges places them; returns the side.
int PackRects(const stbtt_fontinfo& info, std::vector<stbtt_pack_range>& ranges,
              std::vector<stbrp_rect>& rects) {
  int side = 128;
  for (;; side *= 2) {
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, nullptr, side, side, 0, kPadding, nullptr)) return 0;
    stbtt_PackSetOversampling(&pc, 1, 1);
    const int n = stbtt_PackFontRangesGatherRects(&pc, &info, ranges.data(),
                                                  static_cast<int>(ranges.size()), rects.data());
    stbtt_PackFontRangesPackRects(&pc, rects.data(), n);
    stbtt_PackEnd(&pc);
    const bool all = std::all_of(rects.begin(), rects.begin() + n,
                                 [](const stbrp_rect& r) { return r.was_packed != 0; });
    // At 4096 the side is returned even if some glyphs found no place; Atlas then skips those by
    // their was_packed flag.
    if (all || side >= 4096) return side;
  }
}

}  // namespace

size_t Font::ReleaseUnusedAtlases() {
  // A use count of 1 means the map's own pointer is the last one.
  return std::erase_if(atlases_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::shared_ptr<const FontAtlas> Font::Atlas(int pixelSize) {
  // Clamped before the lookup, so requests for 300 and 256 share one entry.
  pixelSize = std::clamp(pixelSize, 4, 256);
  auto it = atlases_.find(pixelSize);
  if (it != atlases_.end()) return it->second;
  if (!Load()) return nullptr;
  const stbtt_fontinfo& info = face_->info;

  int total = 0;
  for (const Range& r : kRanges) total += r.count;
  std::vector<stbtt_pack_range> ranges;
  for (const Range& r : kRanges) {
    stbtt_pack_range pr{};
    // The negative size made by STBTT_POINT_SIZE selects pixels per em, which must match the scale
    // computed below or the rectangles would not fit the glyphs.
    pr.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
    pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
    pr.num_chars = r.count;
    ranges.push_back(pr);
  }
  std::vector<stbrp_rect> rects(static_cast<size_t>(total));
  const int side = PackRects(info, ranges, rects);
  if (side == 0) return nullptr;

  auto atlas = std::make_shared<FontAtlas>();
  atlas->pixelSize = pixelSize;
  atlas->face_ = face_;
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
  atlas->scale_ = scale;
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  atlas->ascent = static_cast<float>(asc) * scale;
  atlas->descent = static_cast<float>(desc) * scale;
  atlas->lineGap = static_cast<float>(gap) * scale;

  // Coverage only: a quarter of an RGBA atlas's memory (the big sizes' atlases run to 4 MB).
  auto tex = std::make_shared<Texture>(side, side, glm::vec4(1, 1, 1, 0), TextureFormat::Alpha8);
  tex->filter = FilterMode::Bilinear;
  tex->wrap = WrapMode::Clamp;
  atlas->texture = tex;

  // Each glyph's place and metrics, as stbtt_PackFontRangesRenderIntoRects sets them.
  const float inv = 1.0f / static_cast<float>(side);
  // Walks the rects in step with kRanges; it advances in the loop header so that a skipped glyph
  // still uses up its rect.
  int at = 0;
  for (const Range& r : kRanges) {
    for (int i = 0; i < r.count; ++i, ++at) {
      const stbrp_rect& rect = rects[static_cast<size_t>(at)];
      const uint32_t cp = r.first + static_cast<uint32_t>(i);
      const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
      // Glyph 0 is the font's missing glyph. Code points skipped here get no slot, so Find answers
      // them with '?'.
      if ((index == 0 && cp != ' ') || !rect.was_packed || rect.w == 0 || rect.h == 0) continue;
      FontAtlas::Slot slot;
      slot.index = index;
      slot.x = rect.x + kPadding;
      slot.y = rect.y + kPadding;
      // The packed rect includes the padding once per axis. A space packs as 1 by 1 and becomes 0
      // by 0 here: it keeps its advance but draws nothing.
      slot.w = rect.w - kPadding;
      slot.h = rect.h - kPadding;
      int advance = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetGlyphHMetrics(&info, index, &advance, &lsb);
      stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
      // stb_truetype keeps these in 16 bits and the offsets in float.
      const auto u0 = static_cast<int16_t>(slot.x), v0 = static_cast<int16_t>(slot.y);
      const auto u1 = static_cast<int16_t>(slot.x + slot.w);
      const auto v1 = static_cast<int16_t>(slot.y + slot.h);
      const float xoff = static_cast<float>(x0), yoff = static_cast<float>(y0);
      const float xoff2 = static_cast<float>(x0 + slot.w), yoff2 = static_cast<float>(y0 + slot.h);
      Glyph& g = slot.glyph;
      // stb's y runs down from the baseline, so it is negated and swapped: y0 -12 with height 15
      // gives yoff2 3 and a box from -3 to 12.
      g.box = {xoff, -yoff2, xoff2, -yoff};
      // v is flipped to match the rows Drawn writes: in a 128 atlas, rows 1 to 16 from the top
      // give v from 0.875 to about 0.992.
      g.uv = {u0 * inv, 1.0f - v1 * inv, u1 * inv, 1.0f - v0 * inv};
      g.advance = scale * static_cast<float>(advance);
      if (cp < 256) {
        atlas->latin_[cp] = slot;
        atlas->hasLatin_[cp] = true;
      } else {
        atlas->extra_[cp] = slot;
      }
    }
  }
  atlases_[pixelSize] = atlas;
  return atlas;
}

}  // namespace engine
