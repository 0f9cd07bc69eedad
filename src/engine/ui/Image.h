#pragma once

#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

template <>
struct EnumTraits<ImageType> {
  static constexpr const char* name = "ImageType";
  static constexpr EnumValue values[] = {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}};
};
template <>
struct EnumTraits<FillMethod> {
  static constexpr const char* name = "FillMethod";
  static constexpr EnumValue values[] = {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}};
};

/// A sprite (or plain colour without one) stretched over the rectangle.
///   Simple: the whole sprite over the rectangle.
///   Sliced: nine-slice by the sprite's border (border pixels × 100 / pixelsPerUnit canvas units;
///     shrunk when the rectangle is smaller than the borders).
///   Filled: a part of the sprite, fillAmount (clamped into 0..1) of it. fillOrigin: Horizontal
///     0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right, 2 top, 3 left,
///     sweeping clockwise (or counter-clockwise without fillClockwise) around the centre.
class Image final : public Graphic {
 public:
  Asset<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1.0f;
  bool fillClockwise = true;

  void SetSprite(std::shared_ptr<Sprite> s) {
    sprite.ptr = std::move(s);
    sprite.name.clear();
  }

  void Populate(UiMeshBuilder& out, const glm::vec4& rect, const GraphicContext& ctx) override;
  void Reflect(Reflector& r) override;
};

}  // namespace engine
