#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace engine {

/// One glyph of a baked size. Boxes are pixels relative to the pen on the baseline, y up.
struct Glyph {
  glm::vec4 box{0.0f};  ///< x0, y0, x1, y1
  glm::vec4 uv{0.0f};   ///< u0, v0, u1, v1 in the atlas
  float advance = 0.0f;
};

/// A font baked at one pixel size (pixels per em): its glyphs in one atlas texture (white, the
/// coverage in alpha) and its vertical metrics in pixels (descent is negative).
class FontAtlas {
 public:
  int pixelSize = 0;
  float ascent = 0.0f;
  float descent = 0.0f;
  float lineGap = 0.0f;
  std::shared_ptr<Texture> texture;

  /// The glyph of a code point; '?' for one the font or the baked ranges lack.
  const Glyph& Find(uint32_t codepoint) const;

 private:
  friend class Font;
  Glyph latin_[256];
  bool hasLatin_[256] = {};
  std::map<uint32_t, Glyph> extra_;
};

/// A TrueType font read from a file (asset kind "Font"). Sizes are baked on first use into an
/// atlas covering ASCII, Latin-1 and the common typographic punctuation (dashes, curly quotes,
/// bullet, ellipsis, euro sign). The file is read on first use; a missing or broken file is
/// logged once by the caller (`error()`) and draws nothing.
class Font {
 public:
  static constexpr const char* kAssetKind = "Font";
  /// Debian's fonts-dejavu-core; the default of the UI module's fontPath setting.
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  explicit Font(std::string path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& path() const { return path_; }
  /// The atlas for `pixelSize` (clamped into 4..256), baked now if needed; null when the font
  /// cannot be read.
  const FontAtlas* Atlas(int pixelSize);
  /// Why the font cannot be used; empty while fine.
  const std::string& error();

 private:
  bool Load();
  struct Face;
  std::string path_;
  std::string error_;
  bool tried_ = false;
  std::unique_ptr<Face> face_;
  std::map<int, std::unique_ptr<FontAtlas>> atlases_;
};

}  // namespace engine
