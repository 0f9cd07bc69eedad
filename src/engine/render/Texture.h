#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GpuSlot.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };
/// How a texture keeps its pixels: four bytes (red, green, blue, alpha), or one (alpha over
/// white: a glyph atlas's coverage), a quarter of the memory on the CPU and in GL.
enum class TextureFormat { Rgba8, Alpha8 };

/// An image kept on the CPU; the renderer uploads it when its version changes. Row 0 is the
/// bottom row (texture coordinates start at the bottom left).
class Texture {
 public:
  static constexpr const char* kAssetKind = "Texture";

  /// An Alpha8 texture keeps only `fill`'s alpha; its colour is white.
  Texture(int width, int height, glm::vec4 fill = {1, 1, 1, 1},
          TextureFormat format = TextureFormat::Rgba8);
  /// Decodes a PNG or JPEG file; null with a reason in `error`.
  static std::shared_ptr<Texture> Load(const std::string& path, std::string* error);
  /// Decodes an image held in memory (a download); null with a reason in `error`. With
  /// `maxSide` > 0, an image wider or taller than that is refused from its header, before any
  /// pixel is decoded (a small file can claim a huge picture).
  static std::shared_ptr<Texture> Decode(const uint8_t* data, size_t size, std::string* error,
                                         int maxSide = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  /// 4 for Rgba8, 1 for Alpha8.
  int bytesPerPixel() const { return format_ == TextureFormat::Alpha8 ? 1 : 4; }
  /// Alpha8 reads white with its alpha, and keeps only the alpha written.
  glm::vec4 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const glm::vec4& color);
  /// Copies every pixel of another texture of the same size and format.
  bool CopyPixels(const Texture& from);
  /// Makes pixel writes visible to the renderer.
  void Apply() { ++version_; }

  /// Rows bottom up, bytesPerPixel() bytes a pixel.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& mutablePixels() { return pixels_; }
  uint64_t version() const { return version_; }

  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Repeat;

  /// The renderer's copy (owned and updated by the renderer only; copies start without one).
  mutable GpuSlot gpu;

  /// Writes the image as a PNG file; false with a reason in `error`.
  bool SavePng(const std::string& path, std::string* error) const;

 private:
  int width_;
  int height_;
  TextureFormat format_ = TextureFormat::Rgba8;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

/// A rectangle of a texture drawn as a UI image or a billboard.
struct Sprite {
  static constexpr const char* kAssetKind = "Sprite";

  std::shared_ptr<Texture> texture;
  glm::vec4 rect{0, 0, 0, 0};   ///< x, y, width, height in texture pixels
  glm::vec2 pivot{0.5f, 0.5f};  ///< within the rect, 0..1
  float pixelsPerUnit = 100.0f;
  /// Nine-slice borders in pixels (left, bottom, right, top); zero for none.
  glm::vec4 border{0, 0, 0, 0};

  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, glm::vec4 rect,
                                        glm::vec2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100.0f);
};

}  // namespace engine
