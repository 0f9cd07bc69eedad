#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Reflect.h"

namespace engine {

class FontAtlas;

/// Where a text sits in its rectangle: vertical (upper/middle/lower) × horizontal.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

template <>
struct EnumTraits<TextAnchor> {
  static constexpr const char* name = "TextAnchor";
  static constexpr EnumValue values[] = {{"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
                                         {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                                         {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
};

struct TextLayoutSettings {
  float fontSize = 14.0f;  ///< canvas units per em
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1.0f;  ///< multiplies the font's line height
  bool wrap = true;          ///< break lines at the rectangle's width
};

/// One laid-out line: the bytes of the source it shows and where its pen starts.
struct TextLine {
  size_t begin = 0;  ///< byte offsets into the source text, trailing spaces excluded
  size_t end = 0;
  float width = 0.0f;      ///< advance width, trailing spaces excluded
  glm::vec2 origin{0.0f};  ///< pen start on the baseline
};

struct GlyphQuad {
  glm::vec4 rect{0.0f};  ///< x0, y0, x1, y1
  glm::vec4 uv{0.0f};
};

struct TextLayout {
  std::vector<TextLine> lines;
  std::vector<GlyphQuad> quads;
  float lineHeight = 0.0f;  ///< baseline to baseline
  float ascent = 0.0f;
  float descent = 0.0f;  ///< negative
};

/// Lays out UTF-8 `text` in `rect` (x, y, width, height, y up) in canvas units. "\n" breaks a
/// line; with wrapping a line breaks at the last space that keeps it within the width (a word
/// longer than the width is broken between letters); spaces at a wrapped break are dropped.
/// Lines stack from the top with the font's line height × lineSpacing; the block of lines is
/// aligned vertically by its ascent-to-descent height, each line horizontally by its width.
/// The atlas's pixel metrics are scaled by fontSize / atlas.pixelSize.
void LayoutText(const FontAtlas& atlas, std::string_view text, const glm::vec4& rect,
                const TextLayoutSettings& settings, TextLayout& out);

/// Decodes the code point at `i` and advances `i`; invalid bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace engine
