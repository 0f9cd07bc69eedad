#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

class UiMeshBuilder;

/// Context a graphic draws in: the canvas scale (pixels per canvas unit, for crisp text).
struct GraphicContext {
  float pixelsPerUnit = 1.0f;
};

/// Base of the drawable UI components (Image, RawImage, Text). A graphic draws its object's
/// RectTransform rectangle when it is enabled and its object active; with raycastTarget it
/// takes presses inside the rectangle.
class Graphic : public Behaviour {
 public:
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;

  /// A colour multiplied into `color` when drawing, set by a button's transition.
  const glm::vec4& tint() const { return tint_; }
  void SetTint(const glm::vec4& tint) { tint_ = tint; }
  /// color × tint.
  glm::vec4 drawColor() const { return color * tint_; }

  /// Appends this graphic's geometry for `rect` (own space: x, y, width, height).
  virtual void Populate(UiMeshBuilder& out, const glm::vec4& rect, const GraphicContext& ctx) = 0;

 protected:
  Graphic() = default;
  void ReflectGraphic(Reflector& r);

 private:
  glm::vec4 tint_{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine
