/*
 * Reads a TrueType file and bakes its glyphs into one texture per pixel size. Atlas returns a
 * cached size or calls Load, packs kRanges with stb_truetype, copies the coverage into a texture
 * and fills the glyph tables that FontAtlas::Find reads. The file is tried once per Font, and the
 * outcome stays in face_ or error_.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {

namespace {
struct Range {
  uint32_t first;
  int count;
};
// First code point and count: {32, 95} covers 32..126. The order fixes each glyph's slot in the
// packed array, so both loops in Atlas must walk it alike.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2010, 24}, {0x20AC, 1}};
}  // namespace

// stbtt_fontinfo points into the file bytes, so data must stay alive and unchanged as long as info
// is used.
struct Font::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

Font::Font(std::string path) : path_(std::move(path)) {}
// Defined here because deleting face_ needs the complete Face.
Font::~Font() = default;

const std::string& Font::error() {
  Load();
  return error_;
}

bool Font::Load() {
  if (tried_) return face_ != nullptr;
  tried_ = true;
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    error_ = "cannot read font '" + path_ + "' (install fonts-dejavu-core or set the UI font path)";
    return false;
  }
  auto face = std::make_unique<Face>();
  face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    error_ = "'" + path_ + "' is not a TrueType font";
    return false;
  }
  face_ = std::move(face);
  return true;
}

const Glyph& FontAtlas::Find(uint32_t cp) const {
  if (cp < 256 && hasLatin_[cp]) return latin_[cp];
  if (cp >= 256) {
    auto it = extra_.find(cp);
    if (it != extra_.end()) return it->second;
  }
  return latin_[static_cast<unsigned>('?')];
}

const FontAtlas* Font::Atlas(int pixelSize) {
  // Clamping before the lookup lets sizes 1 and 4 share one atlas.
  pixelSize = std::clamp(pixelSize, 4, 256);
  auto it = atlases_.find(pixelSize);
  if (it != atlases_.end()) return it->second.get();
  if (!Load()) return nullptr;

  int total = 0;
  for (const Range& r : kRanges) total += r.count;
  std::vector<stbtt_packedchar> packed(static_cast<size_t>(total));
  std::vector<unsigned char> bitmap;
  int side = 128;
  // Doubles the side and starts again on a blank bitmap until the glyphs fit; 4096 is the last
  // size tried, fit or not.
  for (;; side *= 2) {
    bitmap.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    stbtt_pack_context pc;
    // One pixel of padding keeps bilinear sampling from picking up a neighbouring glyph.
    if (!stbtt_PackBegin(&pc, bitmap.data(), side, side, 0, 1, nullptr)) return nullptr;
    stbtt_PackSetOversampling(&pc, 1, 1);
    std::vector<stbtt_pack_range> ranges;
    int at = 0;
    for (const Range& r : kRanges) {
      stbtt_pack_range pr{};
      // STBTT_POINT_SIZE makes the size mean pixels per em, to agree with the scale used for the
      // metrics below.
      pr.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
      pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
      pr.num_chars = r.count;
      pr.chardata_for_range = packed.data() + at;
      at += r.count;
      ranges.push_back(pr);
    }
    const int ok = stbtt_PackFontRanges(&pc, face_->data.data(), 0, ranges.data(),
                                        static_cast<int>(ranges.size()));
    stbtt_PackEnd(&pc);
    if (ok || side >= 4096) break;
  }

  auto atlas = std::make_unique<FontAtlas>();
  atlas->pixelSize = pixelSize;
  const float scale = stbtt_ScaleForMappingEmToPixels(&face_->info, static_cast<float>(pixelSize));
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&face_->info, &asc, &desc, &gap);
  atlas->ascent = static_cast<float>(asc) * scale;
  atlas->descent = static_cast<float>(desc) * scale;
  atlas->lineGap = static_cast<float>(gap) * scale;

  // Texture rows start at the bottom; the packer's at the top.
  auto tex = std::make_shared<Texture>(side, side, glm::vec4(1, 1, 1, 0));
  tex->filter = FilterMode::Bilinear;
  tex->wrap = WrapMode::Clamp;
  std::vector<uint8_t>& px = tex->mutablePixels();
  for (int y = 0; y < side; ++y) {
    const unsigned char* src = bitmap.data() + static_cast<size_t>(y) * static_cast<size_t>(side);
    uint8_t* dst = px.data() + static_cast<size_t>(side - 1 - y) * static_cast<size_t>(side) * 4;
    for (int x = 0; x < side; ++x) dst[x * 4 + 3] = src[x];
  }
  tex->Apply();
  atlas->texture = tex;

  const float inv = 1.0f / static_cast<float>(side);
  int at = 0;
  for (const Range& r : kRanges) {
    for (int i = 0; i < r.count; ++i, ++at) {
      const stbtt_packedchar& c = packed[static_cast<size_t>(at)];
      const uint32_t cp = r.first + static_cast<uint32_t>(i);
      // Index 0 means the font lacks the glyph; skipping it lets Find fall back to '?'. The loop
      // header still advances `at`, keeping slots aligned.
      if (stbtt_FindGlyphIndex(&face_->info, static_cast<int>(cp)) == 0 && cp != ' ') continue;
      Glyph g;
      // Packer offsets run downwards, so y is negated and swapped: yoff -10 and yoff2 2 give a box
      // from -2 to 10.
      g.box = {c.xoff, -c.yoff2, c.xoff2, -c.yoff};
      g.uv = {c.x0 * inv, 1.0f - c.y1 * inv, c.x1 * inv, 1.0f - c.y0 * inv};
      g.advance = c.xadvance;
      if (cp < 256) {
        atlas->latin_[cp] = g;
        atlas->hasLatin_[cp] = true;
      } else {
        atlas->extra_[cp] = g;
      }
    }
  }
  // The map holds atlases by unique_ptr, so this pointer stays good while other sizes are added.
  const FontAtlas* result = atlas.get();
  atlases_[pixelSize] = std::move(atlas);
  return result;
}

}  // namespace engine
