#pragma once

#include <glm/glm.hpp>

#include "engine/render/UiDrawList.h"

namespace engine {

/// Appends the geometry of one canvas to the UI draw list. Graphics give positions in their own
/// space (canvas units around their pivot); the builder maps them into the layer's space with the
/// element's 2D affine matrix, multiplies in the element's alpha, and starts a new batch only when
/// the texture changes.
class UiMeshBuilder {
 public:
  /// Starts a layer; its batches go to `layer`, which must stay in place until Finish. `screen`
  /// (screen layers: the screen's size in pixels) lets the builder note an opaque quad that
  /// covers the whole screen (UiLayer::coverIndex); zero notes none.
  void Begin(UiDrawList& list, UiLayer& layer, glm::vec2 screen = glm::vec2(0.0f));
  /// Element space to layer space: p' = x * axisX + y * axisY + origin.
  void SetElement(const glm::vec2& axisX, const glm::vec2& axisY, const glm::vec2& origin,
                  float alpha) {
    axisX_ = axisX;
    axisY_ = axisY;
    origin_ = origin;
    alpha_ = alpha;
  }
  void SetTexture(const Texture* texture);
  /// Corners in order bottom left, bottom right, top right, top left.
  void AddQuad(const glm::vec2 p[4], const glm::vec2 uv[4], const glm::vec4& color);
  /// An axis-aligned quad: rect x0, y0, x1, y1 and uv u0, v0, u1, v1.
  void AddRect(const glm::vec4& r, const glm::vec4& uv, const glm::vec4& color);
  void AddTriangle(const glm::vec2 p[3], const glm::vec2 uv[3], const glm::vec4& color);

 private:
  glm::vec2 Map(const glm::vec2& p) const { return axisX_ * p.x + axisY_ * p.y + origin_; }
  UiBatch& Batch();
  /// The quad's bounds in screen pixels when it is an axis-aligned rectangle in a screen layer.
  bool ScreenRect(const glm::vec2 p[4], glm::vec4& rect) const;
  UiDrawList* list_ = nullptr;
  UiLayer* layer_ = nullptr;
  const Texture* texture_ = nullptr;
  glm::vec2 axisX_{1, 0}, axisY_{0, 1}, origin_{0, 0};
  float alpha_ = 1.0f;
  glm::vec2 screen_{0.0f};
};

}  // namespace engine
