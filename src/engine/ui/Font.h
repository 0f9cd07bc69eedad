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

namespace detail {
struct FontFace;
}  // namespace detail

/// A font baked at one pixel size (pixels per em): its glyphs in one atlas texture (Alpha8:
/// white, the coverage in alpha) and its vertical metrics in pixels (descent is negative). Every
/// glyph of the baked ranges has its place in the atlas and its metrics from the bake on; its
/// coverage is drawn into the texture the first time it is looked up, so only the glyphs a game
/// shows are ever rasterised. The texture is the same, pixel for pixel, wherever a glyph was looked
/// up, as one drawn with all of them at once.
class FontAtlas {
 public:
  int pixelSize = 0;
  float ascent = 0.0f;
  float descent = 0.0f;
  float lineGap = 0.0f;
  std::shared_ptr<Texture> texture;

  /// The glyph of a code point; '?' for one the font or the baked ranges lack. Draws the glyph
  /// into the texture (and marks it for upload) if it is not drawn yet.
  const Glyph& Find(uint32_t codepoint) const;
  /// How many glyphs are drawn into the texture so far.
  int drawnGlyphs() const { return drawn_; }

 private:
  friend class Font;
  /// A glyph and where its coverage goes: `x`, `y` the top left in the packer's rows (top
  /// down), `w` × `h` pixels.
  struct Slot {
    Glyph glyph;
    int index = 0;  // in the font
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool drawn = false;
  };
  const Glyph& Drawn(Slot& slot) const;

  std::shared_ptr<const detail::FontFace> face_;  // kept as long as the atlas is
  float scale_ = 0.0f;                            // font units to pixels
  mutable Slot latin_[256];
  bool hasLatin_[256] = {};
  mutable std::map<uint32_t, Slot> extra_;
  mutable int drawn_ = 0;
};

/// A TrueType font read from a file (asset kind "Font"). Sizes are baked on first use into an
/// atlas laid out for ASCII, Latin-1 and the common typographic punctuation (dashes, curly
/// quotes, bullet, ellipsis, euro sign), its glyphs drawn as they are first looked up. The file
/// is read on first use; a missing or broken file is logged once by the caller (`error()`) and
/// draws nothing.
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
  /// cannot be read. Whoever draws with it across frames holds it (a Text holds the atlas its
  /// layout was made with).
  std::shared_ptr<const FontAtlas> Atlas(int pixelSize);
  /// Lets go of the atlases nothing but the font holds (the sizes no text drew with since it
  /// was laid out last); one asked for again is baked again, the same. Returns how many.
  size_t ReleaseUnusedAtlases();
  size_t atlasCount() const { return atlases_.size(); }
  /// Why the font cannot be used; empty while fine.
  const std::string& error();

 private:
  bool Load();
  std::string path_;
  std::string error_;
  bool tried_ = false;
  std::shared_ptr<const detail::FontFace> face_;
  std::map<int, std::shared_ptr<FontAtlas>> atlases_;
};

}  // namespace engine
