/*
 * Decodes images into CPU pixel arrays, reads and writes single pixels, and saves them as PNG.
 * Load and Decode both end in FromStb, which turns stb's rows over, and SavePng turns them back.
 * Pixels sit in one byte vector whose stride depends on the format, so each accessor branches on
 * it. Writes here leave the version alone; callers follow them with Apply().
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

namespace {
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Takes ownership of data and frees it after copying. It must hold four channels a pixel, which is
// why both callers ask stb for 4 whatever the image has.
std::shared_ptr<Texture> FromStb(unsigned char* data, int w, int h, std::string* error) {
  if (!data) {
    if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode image";
    return nullptr;
  }
  auto tex = std::make_shared<Texture>(w, h);
  // stb gives the top row first; textures keep the bottom row first.
  auto& px = tex->mutablePixels();
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    std::memcpy(&px[static_cast<size_t>(h - 1 - y) * row], data + static_cast<size_t>(y) * row,
                row);
  }
  stbi_image_free(data);
  return tex;
}
}  // namespace

// Sizes below 1 become 1, so there is always at least one pixel and the clamps in GetPixel have a
// valid range.
Texture::Texture(int width, int height, glm::vec4 fill, TextureFormat format)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), format_(format) {
  if (format_ == TextureFormat::Alpha8) {
    pixels_.assign(static_cast<size_t>(width_) * height_, ToByte(fill.a));
    return;
  }
  pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
  const uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], c, 4);
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, std::string* error) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  return FromStb(data, w, h, error);
}

std::shared_ptr<Texture> Texture::Decode(const uint8_t* bytes, size_t size, std::string* error,
                                         int maxSide) {
  int w = 0, h = 0, n = 0;
  // stb takes the length as an int, so a larger size would be cut by the casts below.
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
    if (error) *error = "image data over 2 GiB";
    return nullptr;
  }
  if (maxSide > 0) {
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &n)) {
      if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
      return nullptr;
    }
    if (w > maxSide || h > maxSide) {
      if (error) {
        *error = "the image is " + std::to_string(w) + " x " + std::to_string(h) +
                 ", larger than " + std::to_string(maxSide) + " on a side";
      }
      return nullptr;
    }
  }
  unsigned char* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
  return FromStb(data, w, h, error);
}

// Coordinates outside the image read the nearest edge pixel, so x = -1 gives column 0; SetPixel
// ignores them instead.
glm::vec4 Texture::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // Widened to size_t before multiplying so a large image cannot overflow int. At width 4, pixel
  // (1, 2) is index 9, which is byte 36 in Rgba8.
  const size_t at = static_cast<size_t>(y) * width_ + x;
  if (format_ == TextureFormat::Alpha8) return {1.0f, 1.0f, 1.0f, pixels_[at] / 255.0f};
  const uint8_t* p = &pixels_[at * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, const glm::vec4& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const size_t at = static_cast<size_t>(y) * width_ + x;
  if (format_ == TextureFormat::Alpha8) {
    pixels_[at] = ToByte(c.a);
    return;
  }
  uint8_t* p = &pixels_[at * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

// Copies pixel bytes only: filter, wrap and version keep their values. On a mismatch nothing is
// changed.
bool Texture::CopyPixels(const Texture& from) {
  if (from.width_ != width_ || from.height_ != height_ || from.format_ != format_) return false;
  pixels_ = from.pixels_;
  return true;
}

bool Texture::SavePng(const std::string& path, std::string* error) const {
  // PNG rows run top to bottom; textures keep the bottom row first. Alpha8 is written as white
  // with its alpha.
  const size_t row = static_cast<size_t>(width_) * 4;
  // Always four bytes a pixel, whatever the texture's format, so one write call serves both.
  std::vector<uint8_t> flipped(row * height_);
  for (int y = 0; y < height_; ++y) {
    uint8_t* to = &flipped[static_cast<size_t>(height_ - 1 - y) * row];
    if (format_ == TextureFormat::Rgba8) {
      std::memcpy(to, &pixels_[y * row], row);
      continue;
    }
    const uint8_t* from = &pixels_[static_cast<size_t>(y) * width_];
    for (size_t x = 0; x < static_cast<size_t>(width_); ++x) {
      to[x * 4] = to[x * 4 + 1] = to[x * 4 + 2] = 255;
      to[x * 4 + 3] = from[x];
    }
  }
  if (!stbi_write_png(path.c_str(), width_, height_, 4, flipped.data(), static_cast<int>(row))) {
    if (error) *error = "cannot write the PNG file '" + path + "'";
    return false;
  }
  return true;
}

// The rect is stored as given, without a check against the texture's size, and the border stays
// zero until the caller sets it.
std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, glm::vec4 rect,
                                       glm::vec2 pivot, float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  s->pixelsPerUnit = pixelsPerUnit;
  return s;
}

}  // namespace engine
