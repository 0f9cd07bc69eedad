// The font's atlas draws a glyph when it is first looked up, into the place and with the
// metrics stb_truetype's packer gives it when it draws every glyph at once: the same texture,
// pixel for pixel, for every glyph shown.

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Font.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace {

struct Range {
  uint32_t first;
  int count;
};
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2010, 24}, {0x20AC, 1}};

/// Every glyph of the ranges packed and drawn in one go, at the first square side they fit.
struct Reference {
  int side = 0;
  std::vector<unsigned char> bitmap;  // rows top down
  std::vector<stbtt_packedchar> chars;
};

Reference PackAll(const std::vector<unsigned char>& font, int pixelSize) {
  Reference ref;
  int total = 0;
  for (const Range& r : kRanges) total += r.count;
  ref.chars.resize(static_cast<size_t>(total));
  for (ref.side = 128;; ref.side *= 2) {
    ref.bitmap.assign(static_cast<size_t>(ref.side) * ref.side, 0);
    stbtt_pack_context pc{};
    if (!stbtt_PackBegin(&pc, ref.bitmap.data(), ref.side, ref.side, 0, 1, nullptr)) return {};
    stbtt_PackSetOversampling(&pc, 1, 1);
    std::vector<stbtt_pack_range> ranges;
    int at = 0;
    for (const Range& r : kRanges) {
      stbtt_pack_range pr{};
      pr.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
      pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
      pr.num_chars = r.count;
      pr.chardata_for_range = ref.chars.data() + at;
      at += r.count;
      ranges.push_back(pr);
    }
    const int ok =
        stbtt_PackFontRanges(&pc, font.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
    stbtt_PackEnd(&pc);
    if (ok || ref.side >= 4096) return ref;
  }
}

std::vector<unsigned char> ReadFont() {
  std::vector<unsigned char> data;
  if (std::FILE* f = std::fopen(engine::Font::kDefaultPath, "rb")) {
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
      data.insert(data.end(), chunk, chunk + n);
    }
    std::fclose(f);
  }
  return data;
}

TEST(FontTest, GlyphsDrawnAsLookedUpMatchTheAtlasDrawnAllAtOnce) {
  const std::vector<unsigned char> file = ReadFont();
  ASSERT_FALSE(file.empty()) << "no " << engine::Font::kDefaultPath;
  stbtt_fontinfo info{};
  ASSERT_TRUE(stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0)));
  engine::Font font(engine::Font::kDefaultPath);
  for (int size : {16, 24, 76}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const auto atlas = font.Atlas(size);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->drawnGlyphs(), 0);  // laid out, nothing drawn yet
    const Reference ref = PackAll(file, size);
    ASSERT_EQ(atlas->texture->width(), ref.side);

    const uint64_t before = atlas->texture->version();
    atlas->Find('A');
    EXPECT_EQ(atlas->drawnGlyphs(), 1);
    EXPECT_GT(atlas->texture->version(), before);  // the renderer uploads it again

    const float inv = 1.0f / static_cast<float>(ref.side);
    size_t at = 0;
    for (const Range& r : kRanges) {
      for (int i = 0; i < r.count; ++i, ++at) {
        const uint32_t cp = r.first + static_cast<uint32_t>(i);
        if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0 && cp != ' ') continue;
        SCOPED_TRACE("code point " + std::to_string(cp));
        const stbtt_packedchar& c = ref.chars[at];
        const engine::Glyph& g = atlas->Find(cp);
        EXPECT_EQ(g.box, glm::vec4(c.xoff, -c.yoff2, c.xoff2, -c.yoff));
        EXPECT_EQ(g.uv, glm::vec4(c.x0 * inv, 1.0f - c.y1 * inv, c.x1 * inv, 1.0f - c.y0 * inv));
        EXPECT_EQ(g.advance, c.xadvance);
      }
    }
    // With every glyph looked up, the texture is the one drawn at once (rows bottom up).
    size_t differ = 0;
    for (int y = 0; y < ref.side; ++y) {
      for (int x = 0; x < ref.side; ++x) {
        const float lazy = atlas->texture->GetPixel(x, ref.side - 1 - y).a * 255.0f;
        differ += std::lround(lazy) != ref.bitmap[static_cast<size_t>(y) * ref.side + x];
      }
    }
    EXPECT_EQ(differ, 0u);
  }
}

}  // namespace
