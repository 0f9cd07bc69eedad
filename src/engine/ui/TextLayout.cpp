/*
 * Turns UTF-8 text into placed glyph quads in three passes: decode to code points with their byte
 * offsets, split into lines with trimmed widths, then align the lines and emit quads. Splitting
 * works on code point indices; the saved offsets turn them back into byte positions in the source
 * at the end. Font metrics pass through one scale factor, from atlas pixels to the units of the
 * rectangle.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/Font.h"

namespace engine {

// Needs i < s.size() and consumes at least one byte, so a decoding loop always ends. The bytes E2
// 82 AC give 2, then 0x82, then 0x20AC.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  uint32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed, so C3 followed by "A" reads as U+FFFD and
    // then "A".
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

namespace {

struct Cp {
  uint32_t cp;
  size_t at;  // byte offset
};

struct RawLine {
  size_t first, last;  // code point range [first, last)
  float width;
};

}  // namespace

void LayoutText(const FontAtlas& atlas, std::string_view text, const glm::vec4& rect,
                const TextLayoutSettings& s, TextLayout& out) {
  out.lines.clear();
  out.quads.clear();
  const float u = s.fontSize / static_cast<float>(atlas.pixelSize);
  out.ascent = atlas.ascent * u;
  out.descent = atlas.descent * u;
  out.lineHeight = (atlas.ascent - atlas.descent + atlas.lineGap) * u * s.lineSpacing;
  if (text.empty()) return;

  std::vector<Cp> cps;
  cps.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    uint32_t cp = NextCodepoint(text, i);
    // Dropping "\r" makes "\r\n" break a line just as "\n" does.
    if (cp == '\r') continue;
    if (cp == '\t') cp = ' ';
    cps.push_back({cp, at});
  }
  const size_t n = cps.size();
  const auto advance = [&](uint32_t cp) { return atlas.Find(cp).advance * u; };
  // The small tolerance keeps rounding from wrapping a line that exactly fills the width.
  const float maxWidth = rect.z + 1e-3f;

  std::vector<RawLine> raw;
  size_t p0 = 0;
  while (p0 <= n) {
    size_t p1 = p0;
    while (p1 < n && cps[p1].cp != '\n') ++p1;
    // Lines of the paragraph [p0, p1).
    size_t start = p0;
    for (;;) {
      // w counts every advance, while wTrim stops at the last non-space and becomes the line's
      // width.
      float w = 0.0f, wTrim = 0.0f;
      bool content = false;
      size_t breakEnd = SIZE_MAX, k = start;
      float breakWidth = 0.0f;
      bool broke = false;
      while (k < p1) {
        const uint32_t cp = cps[k].cp;
        const float adv = advance(cp);
        if (cp == ' ') {
          // Only the first space of a run after some content is a break point, so leading spaces
          // never produce an empty line.
          if (content && (k == start || cps[k - 1].cp != ' ')) {
            breakEnd = k;
            breakWidth = wTrim;
          }
          w += adv;
          ++k;
          continue;
        }
        // Requiring content puts at least one non-space on each line, so the loop advances even in
        // a rectangle narrower than a letter. Spaces themselves never force a break.
        if (s.wrap && content && w + adv > maxWidth) {
          broke = true;
          break;
        }
        w += adv;
        wTrim = w;
        content = true;
        ++k;
      }
      if (!broke) {
        raw.push_back({start, k, wTrim});
        break;
      }
      if (breakEnd != SIZE_MAX) {
        raw.push_back({start, breakEnd, breakWidth});
        start = breakEnd;
        while (start < p1 && cps[start].cp == ' ') ++start;
      } else {
        // With no space to break at, the word is cut before the code point that did not fit, and
        // that one starts the next line.
        raw.push_back({start, k, wTrim});
        start = k;
      }
      if (start >= p1) break;
    }
    if (p1 >= n) break;
    p0 = p1 + 1;
    if (p0 == n) {
      raw.push_back({n, n, 0.0f});  // a trailing "\n" starts an empty last line
      break;
    }
  }

  // Relies on the order of TextAnchor: MiddleRight is 5, giving v = 1 and h = 2.
  const int v = static_cast<int>(s.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  const int h = static_cast<int>(s.alignment) % 3;  // 0 left, 1 center, 2 right
  // raw holds at least one line here, even for a lone "\r", so size() - 1 cannot wrap. Ascent 10,
  // descent -2, line height 14 and three lines give 12 + 28 = 40.
  const float blockHeight =
      (out.ascent - out.descent) + static_cast<float>(raw.size() - 1) * out.lineHeight;
  float top = rect.y + rect.w;
  if (v == 1) top = rect.y + rect.w * 0.5f + blockHeight * 0.5f;
  if (v == 2) top = rect.y + blockHeight;

  out.lines.reserve(raw.size());
  for (size_t li = 0; li < raw.size(); ++li) {
    const RawLine& r = raw[li];
    TextLine line;
    line.begin = r.first < n ? cps[r.first].at : text.size();
    line.end = r.last < n ? cps[r.last].at : text.size();
    line.width = r.width;
    float x = rect.x;
    if (h == 1) x = rect.x + (rect.z - r.width) * 0.5f;
    if (h == 2) x = rect.x + rect.z - r.width;
    line.origin = {x, top - out.ascent - static_cast<float>(li) * out.lineHeight};
    glm::vec2 pen = line.origin;
    for (size_t k = r.first; k < r.last; ++k) {
      const Glyph& g = atlas.Find(cps[k].cp);
      // A glyph with an empty box adds no quad but still moves the pen.
      if (g.box.z > g.box.x && g.box.w > g.box.y) {
        out.quads.push_back(
            {{pen.x + g.box.x * u, pen.y + g.box.y * u, pen.x + g.box.z * u, pen.y + g.box.w * u},
             g.uv});
      }
      pen.x += g.advance * u;
    }
    out.lines.push_back(line);
  }
}

}  // namespace engine
