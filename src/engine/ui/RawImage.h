#pragma once

#include <memory>

#include "engine/render/Texture.h"
#include "engine/scene/Asset.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A texture (or the part uvRect of it: x, y, width, height in 0..1) over the rectangle; a
/// plain colour without one. The texture can come from scene data or be set at run time (a
/// downloaded image).
class RawImage final : public Graphic {
 public:
  Asset<Texture> texture;
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};

  void SetTexture(std::shared_ptr<Texture> t) {
    texture.ptr = std::move(t);
    texture.name.clear();
  }

  void Populate(UiMeshBuilder& out, const glm::vec4& rect, const GraphicContext& ctx) override;
  void Reflect(Reflector& r) override;
};

}  // namespace engine
